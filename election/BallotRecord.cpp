/*
 * Builds a ballot bit by bit, packs it into a record payload and unpacks it again. Init comes
 * before the first AppendVoteBit, and ResetCursors before reading back a ballot built in memory,
 * because appending and reading share m_bitCursor. Encode and Decode must keep the same field
 * order and the same flag test, as the payload carries no field names.
 */
#include "election/BallotRecord.h"

#include "election/util/APPException.h"

void CBallotRecord::Init(std::int32_t ballotId, std::int32_t level1Id, std::int32_t level2Id, std::int32_t level3Id,
                         std::int32_t reservedValue, std::int32_t flagBits, std::int32_t voterSerialNumber,
                         const std::string& voterText) {
    serial = 0;
    BallotID = ballotId;
    Level1ID = level1Id;
    Level2ID = level2Id;
    Level3ID = level3Id;
    reserved = reservedValue;
    flags = flagBits;
    voterSerial = voterSerialNumber;
    challengedVoterText = voterText;
    // One zero byte stands ready for the first vote bit, which AppendVoteBit puts at bit 0.
    voteBits.assign(1, 0);
    writeIns.clear();
    m_bitCursor = 0;
}

// Appending 1, 0, 1 gives the byte 5. The eighth bit opens a new zero byte at once, so a ballot of
// exactly eight bits is stored as two bytes.
void CBallotRecord::AppendVoteBit(bool bit) {
    if (voteBits.empty())
        voteBits.push_back(0);
    if (bit)
        voteBits.back() |= static_cast<std::uint8_t>(1u << m_bitCursor);
    if (++m_bitCursor == 8) {
        voteBits.push_back(0);
        m_bitCursor = 0;
    }
}

// The limit is whole bytes, not the bits appended: after three appended bits, five more reads
// return false from the padding before the next one throws.
bool CBallotRecord::NextVoteBit() {
    if (m_byteCursor >= voteBits.size())
        ThrowInternalError();
    const bool bit = (voteBits[m_byteCursor] >> m_bitCursor) & 1;
    if (++m_bitCursor == 8) {
        ++m_byteCursor;
        m_bitCursor = 0;
    }
    return bit;
}

void CBallotRecord::AddWriteIn(const std::string& text, std::int32_t issueIndex, std::uint8_t slot,
                               std::uint8_t line) {
    writeIns.push_back({text, issueIndex, slot, line});
}

bool CBallotRecord::NextWriteIn(std::string& text, std::int32_t& issueIndex, std::uint8_t& slot,
                                std::uint8_t& line) {
    // At the end the output arguments keep their previous values.
    if (m_writeInCursor >= writeIns.size())
        return false;
    const CBallotWriteIn& entry = writeIns[m_writeInCursor++];
    text = entry.text;
    issueIndex = entry.issueIndex;
    slot = entry.slot;
    line = entry.line;
    return true;
}

void CBallotRecord::ResetCursors() {
    m_bitCursor = 0;
    m_byteCursor = 0;
    m_writeInCursor = 0;
}

void CBallotRecord::Encode(CByteArray& array) const {
    AppendInt32(array, serial);
    AppendInt32(array, BallotID);
    AppendInt32(array, Level1ID);
    AppendInt32(array, Level2ID);
    AppendInt32(array, Level3ID);
    AppendInt32(array, reserved);
    AppendInt32(array, flags);
    AppendByteArray(array, voteBits);
    AppendInt32(array, static_cast<std::uint32_t>(writeIns.size()));
    for (const CBallotWriteIn& entry : writeIns) {
        AppendString(array, entry.text);
        AppendInt32(array, entry.issueIndex);
        AppendByte(array, entry.slot);
        AppendByte(array, entry.line);
    }
    // The voter fields come last and only with one of these flags. Decode repeats this test; if
    // the two differed, it would read past the payload or leave these fields unread.
    if (flags & (kNotCounted | kChallenged)) {
        AppendInt32(array, voterSerial);
        AppendString(array, challengedVoterText);
    }
}

void CBallotRecord::Decode(CRecordBuffer& buffer) {
    ResetCursors();
    buffer.ReadInt32(serial)
        .ReadInt32(BallotID)
        .ReadInt32(Level1ID)
        .ReadInt32(Level2ID)
        .ReadInt32(Level3ID)
        .ReadInt32(reserved)
        .ReadInt32(flags)
        .ReadBytesArray(voteBits);
    std::int32_t count;
    buffer.ReadInt32(count);
    // Each entry takes at least 10 bytes: a count the payload cannot hold is
    // refused before anything is reserved for it.
    constexpr std::size_t kSmallestEntry = 4 + 4 + 1 + 1;
    // With 25 bytes left, 25 / 10 allows at most two entries; a count of 3 throws. A count of 0
    // passes even when nothing is left.
    if (count < 0 || static_cast<std::size_t>(count) > (buffer.size() - buffer.Cursor()) / kSmallestEntry)
        throw CAPPException("Reached end of data");
    writeIns.clear();
    writeIns.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        CBallotWriteIn entry;
        buffer.ReadString(entry.text).ReadInt32(entry.issueIndex).ReadByte(entry.slot).ReadByte(entry.line);
        writeIns.push_back(std::move(entry));
    }
    // Cleared first, so a record object used again does not keep the voter of the ballot it held
    // before.
    voterSerial = 0;
    challengedVoterText.clear();
    if (flags & (kNotCounted | kChallenged))
        buffer.ReadInt32(voterSerial).ReadString(challengedVoterText);
}

// The serial is compared too, while the cursors are not. Vote bytes must match in number as well,
// so an extra trailing zero byte makes two ballots unequal.
bool CBallotRecord::operator==(const CBallotRecord& other) const {
    if (serial != other.serial || BallotID != other.BallotID || Level1ID != other.Level1ID ||
        Level2ID != other.Level2ID || Level3ID != other.Level3ID || reserved != other.reserved ||
        flags != other.flags)
        return false;
    if ((flags & kNotCounted) &&
        (voterSerial != other.voterSerial || challengedVoterText != other.challengedVoterText))
        return false;
    return voteBits == other.voteBits && writeIns == other.writeIns;
}
