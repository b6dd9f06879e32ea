#pragma once
// The element records and typed containers of the results model: issue and
// ballot descriptions loaded from the election database, and the totals kept
// per boundary. Every container owns its elements by value.

#include <string>

#include "election/Id.h"
#include "election/TypedArray.h"
#include "election/TypedMap.h"

// Table sizes the loaders set before filling.
constexpr unsigned kIssueInfoTableSize = 223;
constexpr unsigned kBallotIssuesTableSize = 223;
constexpr unsigned kUploadTripleTableSize = 2231;

struct CCandidateEntry {
    int ConsiderationID = 0;
    int CandidateId = 0;
    std::string Text;  // the consideration's element description
};
using CCandidateArray = CTypedArray<CCandidateEntry, SerializeRule::InternalError>;

struct CIssueInfo {
    int IssueID = 0;
    std::string Description;
    int MaxSelections = 0;
    int WriteInCandidate = 0;  // the issue's [WriteInCandidate]
    CCandidateArray Candidates;
};
using CIssueInfoMap = CTypedMap<CId, CIssueInfo>;  // IssueID; sized kIssueInfoTableSize when loaded

struct CBallotIssueEntry {
    int IssueID = 0;
    int RotationIndex = 0;  // 0 to 255
};
using CBallotIssueArray = CTypedArray<CBallotIssueEntry, SerializeRule::InternalError>;

struct CBallotIssues {
    int BallotID = 0;
    CBallotIssueArray Issues;  // in [Ballot Issues] sequence order
};
using CBallotIssuesMap = CTypedMap<CId, CBallotIssues>;  // BallotID; sized kBallotIssuesTableSize when loaded

using CIdNameMap = CTypedMap<CId, std::string>;  // a level's name

// 1-based record numbers of ballots in their results file.
using CRecordIndexArray = CTypedArray<int, SerializeRule::InternalError>;

// The upload's totals, keyed by (download key, Level2ID, ballot/issue/candidate id).
template <class Value>
using CIdTripleMap = CTypedMap<CIdTriple, Value, SerializeRule::InternalError>;

using CCountMap = CTypedMap<CId, int>;

struct CWriteInText {
    int BallotID = 0;
    std::string Text;
};
using CWriteInTextArray = CTypedArray<CWriteInText>;

struct CIssueTotals {
    int Blank = 0;  // ballots on which the issue had no choice
    int Over = 0;
    int Under = 0;  // missing choices up to the issue's MaxSelections
    CCountMap Votes;  // ConsiderationID to votes
    CWriteInTextArray WriteIns;
};
using CIssueTotalsMap = CTypedMap<CId, CIssueTotals>;  // IssueID

struct CBoundaryTotals {
    CIssueTotalsMap Issues;
    CCountMap BallotsCast;  // BallotID to ballots cast
};
using CTotalsKeyMap = CTypedMap<CBoundaryKey, CBoundaryTotals>;
