#pragma once
// Test ballots made before an election to prove the counting: for one ballot
// style and boundary, the choice at position j of every race gets j + 1
// votes, then one ballot without any mark closes the run. A race with fewer
// choices simply gets no mark on the later ballots.

#include <cstdint>
#include <vector>

#include "election/BallotRecord.h"
#include "election/ResultsData.h"

// The ballots for one boundary, in the order they are appended; serial
// numbers are left to the results file.
std::vector<CBallotRecord> MakeTestBallots(std::int32_t ballotId, std::int32_t level1, std::int32_t level2,
                                           std::int32_t level3, const CBallotIssues& issues,
                                           const CIssueInfoMap& issueInfo);
