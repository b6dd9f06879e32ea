#pragma once
// The election header: record 0 of every record file, and the election
// document's statement of which election is open, its poll status and how
// many records follow the header in each record file.

#include <cstdint>
#include <string>

#include "election/RecordBuffer.h"

class CElectionHeader {
public:
    static constexpr std::uint32_t kMagic = 0x012CC098;
    static constexpr std::uint32_t kVersion = 1;

    std::uint32_t magic = kMagic;
    std::uint32_t version = kVersion;
    std::string systemCode;  // "ZTK" once filled from a download
    std::int32_t ElectionID = 0;
    std::string Description;
    std::int32_t VoteCenterKey = 0;
    std::string VoteCenterLabel;
    std::int32_t CounterBatchKey = -1;  // -1: not yet known
    std::int32_t CounterBatchId = -1;
    std::int32_t DownloadVersion = 0;
    std::int32_t spare = 0;
    // 1 no election, 3 read from a download, 4 pre-election, 5 counting, 6 counting ended.
    std::int32_t pollStatus = 1;
    std::int32_t recordCount = 0;

    bool operator==(const CElectionHeader& other) const = default;

    // Whether both headers name the same election download: magic, format
    // version, system code, ElectionID, Description, VoteCenterKey,
    // VoteCenterLabel and DownloadVersion equal (strings exactly). The counter
    // batch, spare, poll status and record count do not count: the media of
    // two terminals of one download hold the same election.
    bool IsSameElection(const CElectionHeader& other) const;

    // Appends the header record's payload (its own field order, which is the
    // one that binds).
    void Encode(CByteArray& array) const;
    // Reads the payload back. Throws CAPPException "Unrecognized BRS" for
    // another magic, "Wrong BRS version" for another version and "Reached end
    // of data" for a payload that ends early; bytes after the last field are
    // ignored.
    void Decode(CRecordBuffer& buffer);
};
