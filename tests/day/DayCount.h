#pragma once
// The test's own count of the day, made from the voters' planned marks and
// the host's view of the election, and nothing the programs computed. It is
// shown in the three forms the programs keep totals in: the terminal's
// totals tables, the lines of a printed long report with write-in names, and
// the totals the host computes from an upload.
//
// Counting follows the polling place's rules: a challenged voter's ballot
// counts nowhere until it is accepted; each contest on a counted ballot is
// counted once, blank when nothing is marked, else with the marks missing to
// its maximum as undervotes; a written-in name is one choice.

#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "HostSimulator.h"
#include "SampleElection.h"
#include "VoterPlan.h"

namespace day {

class DayCount {
public:
    explicit DayCount(const SampleElection& election) : m_election(election) {}

    // Adds the voter's cast ballot (a challenged voter's counts nowhere).
    void Cast(const Voter& voter);

    // The non-zero totals of the terminal's tables.
    struct Tables {
        // Level1, Level2, Level3, IssueID, ConsiderationID -> votes.
        std::map<std::array<int, 5>, int> votes;
        // Level1, Level2, Level3, IssueID -> undervotes, overvotes, blank.
        std::map<std::array<int, 4>, std::array<int, 3>> undervotes;
        // BallotID, Level1, Level2, Level3 -> ballots cast.
        std::map<std::array<int, 4>, int> ballotsCast;
        // BallotID, IssueID, Level1, Level2, Level3, text.
        std::multiset<std::tuple<int, int, int, int, int, std::string>> writeIns;
        bool operator==(const Tables&) const = default;
    };
    Tables TerminalTables() const;

    // The ballots counted, as the report's counter shows them.
    int BallotsCounted() const;
    // Each contest's block of a long summary report with write-in names:
    // the lines after its "RACE # n" line, by race number n.
    std::map<int, std::vector<std::string>> ReportRaces() const;

    // The totals the host computes from the upload of the day's results.
    hostsim::Totals HostTotals() const;

private:
    struct ContestCount {
        std::map<int, int> votes;  // by the choice's place on the ballot
        std::vector<std::string> writeIns;
        int counted = 0, blank = 0, undervotes = 0;
    };
    struct BoundaryCount {
        std::map<int, int> ballotsCast;          // by BallotID
        std::map<int, ContestCount> contests;    // by IssueID
        std::map<int, std::vector<std::pair<int, std::string>>> writeIns;  // IssueID -> (BallotID, text)
    };
    using Boundary = std::tuple<int, int, int>;  // Level1, Level2, Level3

    // A contest's totals over every boundary.
    ContestCount Summed(int issueId) const;

    const SampleElection& m_election;
    std::map<Boundary, BoundaryCount> m_boundaries;
};

}  // namespace day
