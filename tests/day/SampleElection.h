#pragma once
// A sample election as the host made it: the generator's model of the
// download, read from tools/elections/<name>.json, with the look-ups the
// day's plans and count need. This is the host's view of the election, never
// the programs': what the voters are expected to see and what the totals must
// come to is worked out from it alone.

#include <string>
#include <vector>

#include "Election.h"

namespace day {

class SampleElection {
public:
    // Throws std::runtime_error when the sample is not in the tree.
    explicit SampleElection(const std::string& name);

    const std::string& Name() const { return m_name; }
    const electiongen::Election& Model() const { return m_model; }

    const electiongen::Contest& Contest(int issueId) const;
    // The contest's choices as the ballot lists them (its write-in slot apart).
    std::vector<const electiongen::Choice*> Choices(int issueId) const;
    // The write-in slot's choice, or null when the contest takes none.
    const electiongen::Choice* WriteInChoice(int issueId) const;
    // A ballot's contests in ballot order.
    std::vector<int> ContestsOf(int ballotId) const;
    // The ballot the terminal must open for a card: the first boundary of the
    // card's precinct (of its party, when the card names one); 0 when none.
    int BallotFor(int level2, int party) const;

    // How a contest's marks follow the ballot's rules: 0 ordinary, 1 party
    // selector, 2 following the selector, 3 controlling, 4 controlled,
    // 5 copied into 6, the hidden copy.
    int RuleKind(int issueId) const;
    // The ticket that groups a contest with its neighbours (0: none).
    int TicketOf(int issueId) const;

    int Level1Of(int level2) const;
    // Names as the station lists them (ANSI text).
    std::string Level1Name(int level1) const;
    std::string Level2Name(int level2) const;
    std::string PartyName(int party) const;
    // Level-1 ids in the order of the description; those without precincts too.
    std::vector<int> Level1Ids() const;
    std::vector<int> Level2Ids(int level1) const;
    // Party ids in the order of the description.
    std::vector<int> PartyIds() const;
    // A language's id from its code ("en").
    int LanguageId(const std::string& code) const;

private:
    std::string m_name;
    electiongen::Election m_model;
};

}  // namespace day
