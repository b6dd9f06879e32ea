/*
 * Tallies planned marks per boundary as voters are cast, then derives the terminal's, the report's
 * and the host's figures from that one tally. Votes are kept by a choice's place in the list from
 * SampleElection::Choices, and turned into consideration or candidate ids only when a view is
 * built. The views are const and add nothing to the tally, so they can be taken in whatever order,
 * and each shows the voters cast up to then.
 */
#include "DayCount.h"

#include <cstdio>

#include "HostElection.h"

namespace day {

namespace {

// The format must take exactly one int; text beyond 63 characters is cut.
std::string Line(const char* format, int value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

// The name is padded or cut to 20 characters and the votes fill 4 more, so a count below 10000
// gives a line of 24.
std::string ChoiceLine(const std::string& name, int votes) {
    char line[64];
    std::snprintf(line, sizeof line, "%-20.20s%4d", name.c_str(), votes);
    return line;
}

}  // namespace

// Walks the contests of the voter's ballot rather than the marks, so that contests left unmarked
// are counted too. A mark for a contest that is not on the ballot adds nothing.
void DayCount::Cast(const Voter& voter) {
    if (!voter.Counted())
        return;
    // Level3 is fixed at -1 here, so boundaries differ only by level1 and level2.
    BoundaryCount& boundary = m_boundaries[{voter.level1, voter.level2, -1}];
    boundary.ballotsCast[voter.ballot] += 1;
    for (int issueId : m_election.ContestsOf(voter.ballot)) {
        ContestCount& contest = boundary.contests[issueId];
        int choices = 0;
        for (const Mark& mark : voter.marks) {
            if (mark.contest != issueId)
                continue;
            ++choices;
            if (mark.choice == kWriteIn) {
                // A name is stored twice: alone for the report and the host's totals, and below
                // with its ballot, which the terminal's write-in table needs.
                contest.writeIns.push_back(mark.writeIn);
                boundary.writeIns[issueId].push_back({voter.ballot, mark.writeIn});
            } else {
                contest.votes[mark.choice] += 1;
            }
        }
        // In a vote-for-2 contest, two marks add no undervotes, one mark adds 1, and no marks add
        // 1 to blank but nothing to undervotes.
        contest.counted += 1;
        if (choices == 0)
            contest.blank += 1;
        else
            contest.undervotes += m_election.Contest(issueId).maxSelections - choices;
    }
}

DayCount::Tables DayCount::TerminalTables() const {
    Tables tables;
    for (const auto& [key, boundary] : m_boundaries) {
        const auto [level1, level2, level3] = key;
        for (const auto& [ballot, cast] : boundary.ballotsCast)
            tables.ballotsCast[{ballot, level1, level2, level3}] = cast;
        for (const auto& [issueId, contest] : boundary.contests) {
            // The places in contest.votes index this list; at() throws if a mark named a place the
            // contest does not have.
            const auto choices = m_election.Choices(issueId);
            for (const auto& [place, votes] : contest.votes)
                tables.votes[{level1, level2, level3, issueId, choices.at(place)->considerationId}] = votes;
            // A contest with neither figure gets no row, because Tables holds only non-zero
            // totals. The middle figure, overvotes, is 0 since Cast records none.
            if (contest.undervotes != 0 || contest.blank != 0)
                tables.undervotes[{level1, level2, level3, issueId}] = {contest.undervotes, 0, contest.blank};
        }
        for (const auto& [issueId, writeIns] : boundary.writeIns) {
            for (const auto& [ballot, text] : writeIns)
                tables.writeIns.insert({ballot, issueId, level1, level2, level3, text});
        }
    }
    return tables;
}

int DayCount::BallotsCounted() const {
    int counted = 0;
    for (const auto& [key, boundary] : m_boundaries) {
        for (const auto& [ballot, cast] : boundary.ballotsCast)
            counted += cast;
    }
    return counted;
}

// Names are joined in the order of the boundary keys, not of casting: those of (1, 501) come
// before those of (2, 601) even when cast later. A contest counted nowhere yields zeros, so
// ReportRaces can still print its block.
DayCount::ContestCount DayCount::Summed(int issueId) const {
    ContestCount sum;
    for (const auto& [key, boundary] : m_boundaries) {
        auto found = boundary.contests.find(issueId);
        if (found == boundary.contests.end())
            continue;
        const ContestCount& contest = found->second;
        for (const auto& [place, votes] : contest.votes)
            sum.votes[place] += votes;
        sum.writeIns.insert(sum.writeIns.end(), contest.writeIns.begin(), contest.writeIns.end());
        sum.counted += contest.counted;
        sum.blank += contest.blank;
        sum.undervotes += contest.undervotes;
    }
    return sum;
}

std::map<int, std::vector<std::string>> DayCount::ReportRaces() const {
    std::map<int, std::vector<std::string>> races;
    for (const electiongen::Contest& contest : m_election.Model().contests) {
        const ContestCount sum = Summed(contest.issueId);
        const auto choices = m_election.Choices(contest.issueId);
        int votes = 0;
        for (const auto& [place, count] : sum.votes)
            votes += count;
        const int writeIns = static_cast<int>(sum.writeIns.size());
        // Keeps the division below from dividing by zero when a contest has no positive maximum.
        const int maxSelections = contest.maxSelections > 0 ? contest.maxSelections : 1;
        std::vector<std::string>& lines = races[contest.sequence];
        lines.push_back(Line("# RUNNING FOR       %4d", static_cast<int>(choices.size())));
        lines.push_back(Line("# TO VOTE FOR       %4d", contest.maxSelections));
        lines.push_back(std::string(24, ' '));
        // Rebuilt from the marks instead of read from sum.counted. In a vote-for-2 contest with
        // ballots of two marks, one mark and none, votes are 3, undervotes 1 and blank 1: (3 + 0 +
        // 1) / 2 + 1 = 3.
        lines.push_back(Line("# TIMES COUNTED     %4d", (votes + writeIns + sum.undervotes) / maxSelections + sum.blank));
        lines.push_back(Line("# TIMES BLANK VOTED %4d", sum.blank));
        lines.push_back(Line("# TIMES OVERVOTED   %4d", 0));
        lines.push_back(Line("# NUMBER UNDERVOTES %4d", sum.undervotes));
        // Depends on the contest having a write-in slot, so it is printed even at 0, while the
        // list of names further down needs at least one name.
        if (m_election.WriteInChoice(contest.issueId))
            lines.push_back(Line("# WRITE_INS         %4d", writeIns));
        for (std::size_t place = 0; place < choices.size(); ++place) {
            auto found = sum.votes.find(static_cast<int>(place));
            lines.push_back(ChoiceLine(choices[place]->name, found == sum.votes.end() ? 0 : found->second));
        }
        if (writeIns > 0) {
            lines.push_back("WRITE IN CANDIDATES");
            for (int n = 0; n < writeIns; ++n)
                lines.push_back(Line("%2d) ", n + 1) + sum.writeIns[n]);
        }
    }
    return races;
}

// The host's keys leave out level1 and level3, so boundaries that share a level2 fall on the same
// entry; the sums must therefore use += where TerminalTables can assign.
hostsim::Totals DayCount::HostTotals() const {
    const std::int32_t key = hostsim::DownloadKey(m_election.Model());
    hostsim::Totals totals;
    for (const auto& [boundary, count] : m_boundaries) {
        const int level2 = std::get<1>(boundary);
        for (const auto& [ballot, cast] : count.ballotsCast)
            totals.ballotsCast[{key, level2, ballot}] += cast;
        for (const auto& [issueId, contest] : count.contests) {
            hostsim::Tally& tally = totals.issueTallies[{key, level2, issueId}];
            tally.timesCounted += contest.counted;
            tally.blank += contest.blank;
            tally.undervotes += contest.undervotes;
            const auto choices = m_election.Choices(issueId);
            for (const auto& [place, votes] : contest.votes)
                totals.candidateVotes[{key, level2, choices.at(place)->candidateId}] += votes;
            // Every written name counts for the slot's one candidate, whatever its text. The check
            // also keeps WriteInChoice, null for a contest without a slot, from being dereferenced
            // when nothing was written in.
            if (!contest.writeIns.empty())
                totals.candidateVotes[{key, level2, m_election.WriteInChoice(issueId)->candidateId}] +=
                    static_cast<int>(contest.writeIns.size());
        }
    }
    return totals;
}

}  // namespace day
