#pragma once
// A voter at the terminal's touch screen, from the screen the card led to
// until the ballot is recorded: the language buttons and Start, the
// instructions' Start, the ballot's choices page by page (a write-in typed
// on the key grid), Next from the last page and Record.

#include "ModalScript.h"
#include "SampleElection.h"
#include "VoterPlan.h"

class CBallot;
class CBallotView;
class CCastwellApp;
class CIssue;
class CConsideration;

namespace day {

class ScreenVoter {
public:
    ScreenVoter(CCastwellApp& app, ModalScript& script, const SampleElection& election, const Voter& voter);

    // On the language screen: the voter's language button, if any, then Start.
    void ChooseLanguage();
    // From the instruction screen to the recorded ballot: Start, the ballot
    // checked, marked and cast.
    void Vote();

    // The last page a touch of this voter was made on.
    int DeepestPage() const { return m_deepestPage; }

private:
    // On the instruction screen: Start.
    void Start();
    // On the ballot: it is the voter's ballot, with its contests.
    void CheckBallot();
    // Every touch of the plan, each on its page.
    void MarkBallot();
    // Next from the last page, then Record.
    void Cast();
    CBallotView* BallotView() const;
    CBallot* Ballot() const;
    // The ballot's contests in ballot order.
    std::vector<CIssue*> Issues() const;
    CConsideration* Target(const BallotTouch& touch) const;
    void TurnTo(int page);
    void Touch(const BallotTouch& touch);

    CCastwellApp& m_app;
    ModalScript& m_script;
    const SampleElection& m_election;
    const Voter& m_voter;
    int m_deepestPage = 0;
};

}  // namespace day
