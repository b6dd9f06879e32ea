/*
 * Builds a run of ballots with totals known beforehand by moving one marked position through all
 * races at once.
 */
#include "reporting/TestBallots.h"

std::vector<CBallotRecord> MakeTestBallots(std::int32_t ballotId, std::int32_t level1, std::int32_t level2,
                                           std::int32_t level3, const CBallotIssues& issues,
                                           const CIssueInfoMap& issueInfo) {
    std::vector<int> choiceCounts;
    for (int i = 0; i < issues.Issues.GetSize(); ++i) {
        CIssueInfo info;
        issueInfo.Lookup(CId(issues.Issues[i].IssueID), info);
        choiceCounts.push_back(info.Candidates.GetSize());
    }
    std::vector<CBallotRecord> ballots;
    int marked = 0;  // the position that gets the mark
    int repeat = 0;
    for (;;) {
        CBallotRecord ballot;
        ballot.Init(ballotId, level1, level2, level3, 0, 0, 0, "");
        bool anyMark = false;
        for (int count : choiceCounts) {
            for (int p = 0; p < count; ++p)
                ballot.AppendVoteBit(p == marked);
            anyMark = anyMark || marked < count;
        }
        ballots.push_back(std::move(ballot));
        // Tested after the push, so the unmarked ballot joins the run; without candidates it is
        // the only one.
        if (!anyMark)
            return ballots;
        // Position 0 is used once, position 1 twice: a longest race of 3 gives 1 + 2 + 3 marked
        // ballots, 7 in all.
        if (++repeat > marked) {
            repeat = 0;
            ++marked;
        }
    }
}
