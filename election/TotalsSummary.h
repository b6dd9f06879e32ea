#pragma once
// What the totals tables say for a choice of levels, as the summary queries
// [SummaryIssueVotes], [SummaryConsVotes] and [SummaryBallotsCast] sum them,
// with the write-in names of [WriteIn] in row order. The results
// accumulation gives it for the tables it has just written, so that the
// totals report reads no table back.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The levels a report covers; -1 leaves a level out.
struct CReportLevels {
    std::int32_t level1 = -1;
    std::int32_t level2 = -1;
    std::int32_t level3 = -1;
};

struct CTotalsSummary {
    struct Issue {
        long under = 0, over = 0, blank = 0;
        long writeIns = 0;  // the issue's [WriteIn] rows
        bool operator==(const Issue&) const = default;
    };
    std::map<std::int32_t, Issue> issues;                          // by IssueID
    std::map<std::pair<std::int32_t, std::int32_t>, long> votes;   // (IssueID, ConsiderationID)
    long ballotsCounted = 0;
    // The texts of each issue's [WriteIn] rows in row order, of the rows a
    // write-in list of the levels selects (Level1, then Level2, then Level3,
    // each only when the one before it is chosen).
    std::map<std::int32_t, std::vector<std::string>> writeInNames;

    bool operator==(const CTotalsSummary&) const = default;
};
