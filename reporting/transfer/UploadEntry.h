#pragma once
// One results file as the central host receives it: the entry header, the
// totals of its counted ballots and every ballot with its vote bits.
//
// Entry header (little-endian): i32 ElectionID, VoteCenterKey, VoteCenterId,
// CounterBatchKey, CounterBatchId, DownloadVersion, kind (2), record count;
// string text (empty).
//
// Entry totals, in this order, each list led by a u16 count:
//   ballots cast     i32 key, Level2ID, BallotID, count
//   issue tallies    i32 key, Level2ID, IssueID, times counted, overvotes,
//                    blank, undervotes
//   candidate votes  i32 key, Level2ID, CandidateId, votes
//   ballots          i32 key, Level2ID, BallotID, serial, u16 reserved,
//                    u16 flags, [flags & 3: i32 voter serial, string voter
//                    text], byte array vote bits, u16 write-in count, per
//                    write-in: i32 candidate id, u16 slot, string text
// Associations go in the maps' enumeration order; the host goes by the keys.
// A count above 65,535 cannot be carried and raises the internal error, so
// no count ever wraps.
//
// Vote bits: issue by issue in the ballot's order, a region of (candidates)
// + (MaxSelections when the issue has a write-in candidate) positions, the
// candidates first in list order, a write-in at region start + its slot;
// least significant bit first; (positions - 1) / 8 + 1 bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "election/Id.h"
#include "election/ResultsData.h"

class CDownloadArchive;

struct CIssueTally {
    std::int32_t timesCounted = 0;
    std::int32_t blank = 0;
    std::int32_t overvotes = 0;  // ballots with more choices than the issue allows
    std::int32_t undervotes = 0;
    bool operator==(const CIssueTally&) const = default;
};

struct CUploadWriteIn {
    std::int32_t candidateId = 0;  // the issue's WriteInCandidate
    std::uint16_t slot = 0;
    std::string text;  // the write-in's lines, joined as the results accumulation joins them
    bool operator==(const CUploadWriteIn&) const = default;
};

struct CUploadBallot {
    std::int32_t key = 0;  // the download key
    std::int32_t Level2ID = 0;
    std::int32_t BallotID = 0;
    std::int32_t serial = 0;
    std::uint16_t reserved = 0;
    std::uint16_t flags = 0;
    std::int32_t voterSerial = 0;
    std::string voterText;
    std::vector<std::uint8_t> voteBits;
    std::vector<CUploadWriteIn> writeIns;
    bool operator==(const CUploadBallot&) const = default;
};

class CUploadEntry {
public:
    static constexpr std::int32_t kKind = 2;
    static constexpr unsigned kCheckInTallyTableSize = 24541;

    CUploadEntry();

    // Message 3: the header; nothing is flushed here.
    void WriteHeader(CDownloadArchive& archive) const;
    // Message 5: the totals and the ballots.
    void WriteTotals(CDownloadArchive& archive) const;

    std::int32_t ElectionID = 0;
    std::int32_t VoteCenterKey = 0;
    std::int32_t VoteCenterId = 0;
    std::int32_t CounterBatchKey = 0;
    std::int32_t CounterBatchId = 0;
    std::int32_t DownloadVersion = 0;
    std::int32_t kind = kKind;
    std::int32_t recordCount = 0;
    std::string text;

    CIdTripleMap<std::int32_t> ballotsCast;
    CIdTripleMap<CIssueTally> issueTallies;
    CIdTripleMap<std::int32_t> candidateVotes;
    std::vector<CUploadBallot> ballots;
};

// The u16 count that leads a list; above 65,535 the internal error.
void WriteUploadCount(CDownloadArchive& archive, std::size_t count);
