// A day worked out from a sample's own contests: the station's first card
// as it opens, a district typed into the Level1 box, a challenged voter and
// the first voter asked about again. Each voter takes a party in turn and
// votes in the contests of that party and in those of none: the party
// selector where the ballot has one (its party's candidates in the following
// contests are then marked by the ballot, as long as they fit), else each
// contest's choice in turn, and one write-in.

#include <algorithm>
#include <map>
#include <set>

#include "DayPlans.h"

namespace day {

namespace {

// The station lists names sorted without regard to case.
template <class Name>
std::vector<int> SortedByName(std::vector<int> ids, Name name) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return lower(name(a)) < lower(name(b)); });
    return ids;
}

// The districts the station offers a card for, as it lists them, with their
// precincts as it lists them.
std::vector<std::pair<int, std::vector<int>>> StationDistricts(const SampleElection& e) {
    std::vector<std::pair<int, std::vector<int>>> districts;
    for (int level1 : SortedByName(e.Level1Ids(), [&](int id) { return e.Level1Name(id); })) {
        std::vector<int> precincts =
            SortedByName(e.Level2Ids(level1), [&](int id) { return e.Level2Name(id); });
        if (!precincts.empty())
            districts.push_back({level1, precincts});
    }
    return districts;
}

// Whether marking party in a selector keeps every following contest within
// its maximum.
bool SelectorFits(const SampleElection& e, const std::vector<int>& contests, int selector, int party) {
    for (int contest : contests) {
        if (e.RuleKind(contest) != 2 || e.TicketOf(contest) != e.TicketOf(selector))
            continue;
        int partyChoices = 0;
        for (const electiongen::Choice* choice : e.Choices(contest))
            partyChoices += choice->party == party ? 1 : 0;
        if (partyChoices > e.Contest(contest).maxSelections)
            return false;
    }
    return true;
}

// Touches and marks of a voter of party (0: none) on ballot; turn varies the
// choice from voter to voter; writeIn, when not empty, is written in on the
// first contest that takes one.
void PlanBallot(const SampleElection& e, int ballot, int party, int turn, const std::string& writeIn, Voter& voter) {
    const std::vector<int> contests = e.ContestsOf(ballot);
    std::set<int> selectedTickets;  // groups whose selector was touched
    bool wroteIn = writeIn.empty();
    for (int contest : contests) {
        const int kind = e.RuleKind(contest);
        const int ticket = e.TicketOf(contest);
        const std::vector<const electiongen::Choice*> choices = e.Choices(contest);
        if (kind == 1) {
            for (std::size_t c = 0; c < choices.size() && party != 0; ++c) {
                if (choices[c]->party != party || !SelectorFits(e, contests, contest, party))
                    continue;
                voter.touches.push_back({contest, static_cast<int>(c)});
                voter.marks.push_back({contest, static_cast<int>(c)});
                selectedTickets.insert(ticket);
                for (int following : contests) {
                    if (e.RuleKind(following) != 2 || e.TicketOf(following) != ticket)
                        continue;
                    const auto followingChoices = e.Choices(following);
                    for (std::size_t f = 0; f < followingChoices.size(); ++f) {
                        if (followingChoices[f]->party == party)
                            voter.marks.push_back({following, static_cast<int>(f)});
                    }
                }
                break;
            }
            continue;
        }
        if (kind == 4 || kind == 6 || (kind == 2 && selectedTickets.count(ticket)))
            continue;
        const int contestParty = e.Contest(contest).party;
        if (contestParty != 0 && contestParty != party)
            continue;
        if (!wroteIn && e.WriteInChoice(contest)) {
            voter.touches.push_back({contest, kWriteIn, writeIn});
            voter.marks.push_back({contest, kWriteIn, writeIn});
            wroteIn = true;
            continue;
        }
        if (choices.empty())
            continue;
        const int c = turn % static_cast<int>(choices.size());
        voter.touches.push_back({contest, c});
        voter.marks.push_back({contest, c});
        // The hidden copies of a ticket take its marks place by place.
        for (int copy : contests) {
            if (kind == 5 && e.RuleKind(copy) == 6 && e.TicketOf(copy) == ticket &&
                c < static_cast<int>(e.Choices(copy).size()))
                voter.marks.push_back({copy, c});
        }
    }
}

// The party the station's list shows first for a precinct, when its ballots
// are kept by party (a closed primary); -1 when they are not.
int StationParty(const SampleElection& e, int level2) {
    std::vector<int> parties;
    for (const electiongen::BallotBoundary& boundary : e.Model().ballotBoundaries) {
        if (boundary.level2Id == level2 && boundary.party != 0)
            parties.push_back(boundary.party);
    }
    if (parties.empty())
        return -1;
    return SortedByName(parties, [&](int id) { return e.PartyName(id); }).front();
}

}  // namespace

std::vector<Voter> WorkedOutDay(const SampleElection& e) {
    const auto districts = StationDistricts(e);
    if (districts.empty())
        return {};
    const auto& [firstDistrict, firstPrecincts] = districts.front();
    const auto& [typedDistrict, typedPrecincts] = districts.size() > 1 ? districts[1] : districts.front();
    const std::vector<int> parties = e.PartyIds();
    auto partyOfTurn = [&](int turn) { return parties.empty() ? 0 : parties[turn % parties.size()]; };

    auto voterAt = [&](std::string who, int level1, int level2, int turn, const std::string& writeIn) {
        Voter voter;
        voter.who = std::move(who);
        voter.level1 = level1;
        voter.level2 = level2;
        voter.party = StationParty(e, level2);
        if (voter.party != -1)
            voter.entry.party = e.PartyName(voter.party);
        voter.ballot = e.BallotFor(level2, voter.party);
        const int party = voter.party != -1 ? voter.party : partyOfTurn(turn);
        PlanBallot(e, voter.ballot, party, turn, writeIn, voter);
        return voter;
    };

    Voter first = voterAt("the day's first card, levels as the station opens", firstDistrict, firstPrecincts.front(),
                          0, "");
    first.entry.party.clear();  // as the station shows it
    first.entry.voterId = first.cardId = "3001";

    Voter typed = voterAt("a district typed into the Level1 box", typedDistrict, typedPrecincts.front(), 1, "LEE");
    typed.entry.typedLevel1 = e.Level1Name(typedDistrict);
    typed.entry.voterId = typed.cardId = "3002";

    Voter challenged = voterAt("a challenged voter", firstDistrict, firstPrecincts.front(), 2, "");
    challenged.entry.level1 = e.Level1Name(firstDistrict);
    challenged.entry.level2 = e.Level2Name(firstPrecincts.front());
    challenged.entry.challenged = true;
    challenged.cardKind = readersim::CardKind::FileSystem;
    challenged.cardId = "Challenge";

    Voter again;
    again.who = "the first voter again";
    again.entry.voterId = first.entry.voterId;
    again.entry.askedAgain = true;

    return {first, typed, challenged, again};
}

}  // namespace day
