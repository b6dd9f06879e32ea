/*
 * Checks a ballot record in memory and through its byte form: how vote bits are packed, that
 * write-ins keep their order and lines, when the voter block is stored and compared, and that
 * damaged bytes raise an error. Most tests build a record, encode it and decode it into another.
 * Reading moves cursors inside the record, so bits just appended are read back only after
 * ResetCursors.
 */
#include <gtest/gtest.h>

#include <climits>

#include "election/BallotRecord.h"
#include "election/util/APPException.h"

namespace {

// One vote bit and one write-in give the record a known layout, which the damaged-payload test
// relies on for its offsets. Only flags and text vary.
CBallotRecord Challenged(std::int32_t flags, const std::string& text) {
    CBallotRecord ballot;
    ballot.Init(5, 10, 20, 30, 0, flags, 1234, text);
    ballot.AppendVoteBit(true);
    ballot.AddWriteIn("Jane Q", 2, 4, 0);
    return ballot;
}

CBallotRecord RoundTrip(const CBallotRecord& ballot) {
    CByteArray payload;
    ballot.Encode(payload);
    CRecordBuffer buffer(payload);
    CBallotRecord back;
    // Decoding starts from leftover voter values, so a Decode that merely skipped an absent voter
    // block would show 77 and "stale" instead of 0 and an empty text.
    back.voterSerial = 77;
    back.challengedVoterText = "stale";
    back.Decode(buffer);
    return back;
}

}  // namespace

TEST(BallotRecord, VoteBitsArePackedLowBitFirstWithTheNextByteAlwaysPresent) {
    const struct {
        int bits;
        // The size is bits / 8 + 1: 7 bits fit in one byte, while 8 bits already open a second.
        std::size_t bytes;
    } cases[] = {{0, 1}, {7, 1}, {8, 2}, {10, 2}, {16, 3}};
    for (const auto& c : cases) {
        CBallotRecord ballot;
        for (int i = 0; i < c.bits; ++i)
            ballot.AppendVoteBit(i % 3 == 0);
        EXPECT_EQ(ballot.voteBits.size(), c.bytes) << c.bits << " bits";
        // On a byte boundary the last byte is the one opened for the next bit, so it must still be
        // zero.
        if (c.bits % 8 == 0) {
            EXPECT_EQ(ballot.voteBits.back(), 0);
        }
        ballot.ResetCursors();  // appending and reading share the bit cursor
        for (int i = 0; i < c.bits; ++i)
            EXPECT_EQ(ballot.NextVoteBit(), i % 3 == 0) << "bit " << i;
    }
    CBallotRecord ballot;
    for (int i = 0; i < 10; ++i)
        ballot.AppendVoteBit(i == 0 || i == 9);
    // Bit 0 sets 0x01 in the first byte; bit 9 is bit 1 of the second byte, giving 0x02.
    EXPECT_EQ(ballot.voteBits, (CByteArray{0x01, 0x02}));
    ballot.ResetCursors();
    // Sixteen reads use up both stored bytes, including the six bits never appended, so the
    // seventeenth read is the first to throw.
    for (int i = 0; i < 16; ++i)
        ballot.NextVoteBit();
    EXPECT_THROW(ballot.NextVoteBit(), CAPPException);  // past the stored bytes
    ballot.ResetCursors();
    EXPECT_TRUE(ballot.NextVoteBit());
}

TEST(BallotRecord, WriteInsKeepEveryLine) {
    CBallotRecord ballot;
    ballot.AddWriteIn("Maria", 3, 5, 0);
    ballot.AddWriteIn("de la Cruz", 3, 5, 1);
    const CBallotRecord back = RoundTrip(ballot);
    std::string text;
    std::int32_t issue;
    std::uint8_t slot, line;
    // NextWriteIn advances a cursor, so a copy is read and back stays as decoded for the
    // comparison at the end.
    CBallotRecord reader = back;
    ASSERT_TRUE(reader.NextWriteIn(text, issue, slot, line));
    EXPECT_EQ(text, "Maria");
    ASSERT_TRUE(reader.NextWriteIn(text, issue, slot, line));
    EXPECT_EQ(text, "de la Cruz");
    EXPECT_EQ(issue, 3);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(line, 1);
    EXPECT_FALSE(reader.NextWriteIn(text, issue, slot, line));
    EXPECT_EQ(back, ballot);
}

TEST(BallotRecord, VoterBlockIsStoredOnlyForChallengedVoters) {
    const CBallotRecord challenged = Challenged(3, "\"Smith\"\"Ann\"");
    CByteArray payload;
    challenged.Encode(payload);
    // The voter block comes last, after the write-ins.
    CByteArray tail;
    AppendString(AppendInt32(tail, 1234), "\"Smith\"\"Ann\"");
    // Without this check the iterator below could start before the payload's beginning.
    ASSERT_GE(payload.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), payload.end() - static_cast<std::ptrdiff_t>(tail.size())));
    EXPECT_EQ(RoundTrip(challenged), challenged);
    EXPECT_EQ(RoundTrip(challenged).challengedVoterText, "\"Smith\"\"Ann\"");

    CBallotRecord plain = challenged;
    plain.flags = 0;
    CByteArray plainPayload;
    plain.Encode(plainPayload);
    // Clearing the flags removes exactly the serial and the text; the rest of the payload keeps
    // its size.
    EXPECT_EQ(plainPayload.size(), payload.size() - tail.size());
    const CBallotRecord plainBack = RoundTrip(plain);
    EXPECT_EQ(plainBack.voterSerial, 0);
    EXPECT_EQ(plainBack.challengedVoterText, "");

    // An accepted challenged voter (flags 2) keeps the block; the voter fields
    // take part in comparing only while bit 0 is set.
    const CBallotRecord accepted = Challenged(2, "\"Smith\"");
    EXPECT_EQ(RoundTrip(accepted).challengedVoterText, "\"Smith\"");
    // Flags 2 has bit 0 clear, so differing texts still compare equal; flags 3 has it set, so they
    // do not.
    EXPECT_EQ(Challenged(2, "\"Smith\""), Challenged(2, "\"Jones\""));
    EXPECT_FALSE(Challenged(3, "\"Smith\"") == Challenged(3, "\"Jones\""));
    CBallotRecord otherBits = challenged;
    otherBits.AppendVoteBit(true);
    EXPECT_FALSE(otherBits == challenged);
}

TEST(BallotRecord, DamagedPayloadsAreEndOfData) {
    CBallotRecord ballot = Challenged(3, "\"x\"");
    CByteArray payload;
    ballot.Encode(payload);
    CByteArray hugeCount = payload;
    // The write-in count follows 28 bytes of leading fields, a 4-byte length and the vote bytes:
    // 28 + 4 + 1 = 33 here. Its highest byte is at offset 36, so 0xFF there makes the count
    // negative.
    const std::size_t countAt = 7 * 4 + 4 + ballot.voteBits.size();
    hugeCount[countAt + 3] = 0x7F;  // about 2 billion write-ins
    CByteArray negativeCount = payload;
    negativeCount[countAt + 3] = 0xFF;
    const struct {
        const char* name;
        CByteArray bytes;
    } cases[] = {
        {"cut short", CByteArray(payload.begin(), payload.end() - 1)},
        {"empty", {}},
        {"huge write-in count", hugeCount},
        {"negative write-in count", negativeCount},
    };
    for (const auto& c : cases) {
        CRecordBuffer buffer(c.bytes);
        CBallotRecord back;
        try {
            back.Decode(buffer);
            // Reached only when Decode accepts the damaged bytes; each case must throw, and with
            // the same message.
            ADD_FAILURE() << c.name;
        } catch (const CAPPException& e) {
            EXPECT_EQ(CaughtErrorText(e), "Reached end of data") << c.name;
        }
    }
}
