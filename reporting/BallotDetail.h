#pragma once
// What the ballot viewers show of one cast ballot: the detail text (the
// challenged voter's registration, the races with their marked choices, the
// write-ins), the challenged voter's row, and the order of the ballot list.
// Every field comes from a results file, so none is trusted: a voter text
// that is not eight quoted tokens or vote bits that end early raise the
// internal error, never read past the record.

#include <cstdint>
#include <string>

#include "election/BallotRecord.h"
#include "election/ResultsData.h"

// The eight tokens of a challenged voter's registration text.
struct CRegistration {
    std::string lastName, firstName, middleInitial, birthYear, street, city, state, zip;
};
CRegistration ReadRegistration(const std::string& voterText);

// The detail text, lines ended by CR LF. The ballot's read position is reset
// first. A write-in whose issue index lies outside the ballot's issues goes
// under a "Write-Ins" heading after the last race.
std::string BallotDetailText(CBallotRecord& ballot, const CBallotIssuesMap& ballotIssues,
                             const CIssueInfoMap& issueInfo);

// The challenged-voter list's row: name, birth year, address, city line.
struct CChallengedRow {
    std::string name, birthYear, street, cityLine;
};
CChallengedRow ChallengedRowTexts(const CBallotRecord& ballot);
// "No" while the ballot is kept out of the totals, else "Yes".
const char* CountedText(std::int32_t flags);

// The sortable fields of one row of the ballot list.
struct CBallotRowKey {
    std::int32_t serial = 0;
    std::int32_t reserved = 0;
    std::int32_t ballotId = 0;
    std::string level1Name;
    std::string level2Name;
    int position = 0;  // in the file
};
// The list's order for a column (0 serial, 1 reserved, 2 ballot id, 3 and 4
// the level names without regard to case, 5 file position whatever the
// direction): negative, 0 or positive, never overflowing. Rows that compare
// equal are left to the caller, which keeps them in file order.
int CompareBallotRows(const CBallotRowKey& a, const CBallotRowKey& b, int column, int direction);
