#pragma once
// One cast ballot as the results file keeps it: ids, flags, one vote bit per
// choice slot packed least significant bit first, one write-in entry per line
// of a selected write-in, and for a challenged voter the voter's id and
// registration text.

#include <cstdint>
#include <string>
#include <vector>

#include "election/RecordBuffer.h"

struct CBallotWriteIn {
    std::string text;             // one line of the write-in
    std::int32_t issueIndex = 0;  // the issue's position on the voter's ballot, from 0
    std::uint8_t slot = 0;        // the write-in choice's slot within its issue
    std::uint8_t line = 0;        // this line's number within the write-in, from 0

    bool operator==(const CBallotWriteIn&) const = default;
};

class CBallotRecord {
public:
    // Flag bits.
    static constexpr std::int32_t kNotCounted = 1;  // kept out of the totals until accepted
    static constexpr std::int32_t kChallenged = 2;  // cast by a challenged voter

    std::int32_t serial = 0;  // given by the results file on appending
    std::int32_t BallotID = 0;
    std::int32_t Level1ID = 0;
    std::int32_t Level2ID = 0;
    std::int32_t Level3ID = 0;
    std::int32_t reserved = 0;
    std::int32_t flags = 0;
    std::int32_t voterSerial = 0;     // stored only when flags & 3
    std::string challengedVoterText;  // stored only when flags & 3
    CByteArray voteBits{0};
    std::vector<CBallotWriteIn> writeIns;

    void Init(std::int32_t ballotId, std::int32_t level1Id, std::int32_t level2Id, std::int32_t level3Id,
              std::int32_t reservedValue, std::int32_t flagBits, std::int32_t voterSerialNumber,
              const std::string& voterText);

    // Adds the next vote bit; the array always ends with the byte the next bit goes into.
    void AppendVoteBit(bool bit);
    // The bit at the cursors, which then advance. Reading past the stored
    // bytes raises the internal error.
    bool NextVoteBit();
    void AddWriteIn(const std::string& text, std::int32_t issueIndex, std::uint8_t slot, std::uint8_t line);
    // The entry at the write-in cursor; false when none is left.
    bool NextWriteIn(std::string& text, std::int32_t& issueIndex, std::uint8_t& slot, std::uint8_t& line);
    void ResetCursors();

    void Encode(CByteArray& array) const;
    // Resets the cursors, replaces every field; the voter fields are read only
    // when the flags ask for them (else emptied). A payload that ends early or
    // carries an impossible count throws "Reached end of data".
    void Decode(CRecordBuffer& buffer);

    // Equal ids, reserved, flags, vote bytes and write-ins; the voter fields
    // count only when flags bit 0 is set.
    bool operator==(const CBallotRecord& other) const;

private:
    int m_bitCursor = 0;
    std::size_t m_byteCursor = 0;
    std::size_t m_writeInCursor = 0;
};
