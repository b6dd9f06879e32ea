// A day worked out from a sample's own contests: the station's first card
// as it opens, a district typed into the Level1 box, a challenged voter and
// the first voter asked about again. Each voter takes a party in turn and
// votes in the contests of that party and in those of none: the party
// selector where the ballot has one (which marks the party's candidates in
// the contests that follow it, where they are no more than the contest
// allows), one choice of each other contest in turn, and one write-in.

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

// The party's choices of a contest, by their places on the ballot.
std::vector<int> PartyChoices(const SampleElection& e, int contest, int party) {
    std::vector<int> places;
    const auto choices = e.Choices(contest);
    for (std::size_t c = 0; c < choices.size(); ++c) {
        if (choices[c]->party == party)
            places.push_back(static_cast<int>(c));
    }
    return places;
}

// Touches and marks of a voter of party (0: none) on ballot; turn varies the
// choice from voter to voter; writeIn, when not empty, is written in on the
// first contest that takes one.
void PlanBallot(const SampleElection& e, int ballot, int party, int turn, const std::string& writeIn, Voter& voter) {
    const std::vector<int> contests = e.ContestsOf(ballot);
    std::set<int> markedBySelector;  // contests the party selector filled in
    bool wroteIn = writeIn.empty();
    for (int contest : contests) {
        const int kind = e.RuleKind(contest);
        const int ticket = e.TicketOf(contest);
        const std::vector<const electiongen::Choice*> choices = e.Choices(contest);
        if (kind == 1) {
            const std::vector<int> selector = PartyChoices(e, contest, party);
            if (party == 0 || selector.empty())
                continue;
            voter.touches.push_back({contest, selector.front()});
            voter.marks.push_back({contest, selector.front()});
            // The party's candidates are marked where they are no more than the
            // contest allows; the other contests are left to the voter.
            for (int following : contests) {
                const std::vector<int> candidates = PartyChoices(e, following, party);
                if (e.RuleKind(following) != 2 || e.TicketOf(following) != ticket || candidates.empty() ||
                    static_cast<int>(candidates.size()) > e.Contest(following).maxSelections)
                    continue;
                markedBySelector.insert(following);
                for (int place : candidates)
                    voter.marks.push_back({following, place});
            }
            continue;
        }
        if (kind == 4 || kind == 6 || markedBySelector.count(contest))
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
