/*
 * Checks the byte layout that election records share, first through the append functions and the
 * buffer that reads them back, then through the header built on them. Values are appended to a
 * byte array, wrapped in a CRecordBuffer and read in the same order, since the buffer has a single
 * cursor and no field carries a tag. The expected sizes are sums of field widths: 4 bytes for an
 * integer and a 4-byte length ahead of string text. One test also writes the payload through
 * CRecordFile to pin its size on disk.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "election/ElectionHeader.h"
#include "election/RecordFile.h"
#include "election/util/APPException.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

// An empty result means the header decoded without an exception, which lets one table hold
// accepted and rejected inputs alike.
std::string DecodeError(CByteArray bytes) {
    CRecordBuffer buffer(std::move(bytes));
    CElectionHeader header;
    try {
        header.Decode(buffer);
    } catch (const CException& e) {
        return CaughtErrorText(e);
    }
    return "";
}

CElectionHeader Example() {
    CElectionHeader header = recordtest::ExampleHeader();
    header.pollStatus = 4;
    header.recordCount = 5;
    return header;
}

}  // namespace

TEST(RecordBuffer, FieldsReadBackInOrder) {
    CByteArray bytes;
    AppendByte(AppendInt32(AppendString(bytes, "abc"), 0xFFFFFFFEu), 0x7F);
    AppendByteArray(bytes, {1, 2, 3});
    AppendString(bytes, "");
    EXPECT_EQ(bytes.size(), 4u + 3 + 4 + 1 + 4 + 3 + 4);
    // Index 7 is the first byte after the string: 4 length bytes plus the 3 of "abc".
    EXPECT_EQ(bytes[7], 0xFE);  // least significant byte first

    CRecordBuffer buffer(bytes);
    std::string text, empty = "x";
    std::int32_t value;
    std::uint8_t byte;
    CByteArray array;
    buffer.ReadString(text).ReadInt32(value).ReadByte(byte).ReadBytesArray(array).ReadString(empty);
    EXPECT_EQ(text, "abc");
    // 0xFFFFFFFE went in unsigned and comes out as -2, so the 32 bits are kept and only their
    // reading changes.
    EXPECT_EQ(value, -2);
    EXPECT_EQ(byte, 0x7F);
    EXPECT_EQ(array, (CByteArray{1, 2, 3}));
    EXPECT_EQ(empty, "");
    EXPECT_THROW(buffer.ReadByte(byte), CAPPException);
}

TEST(RecordBuffer, BadLengthsAreEndOfDataAndKeepTheCursor) {
    const struct {
        const char* name;
        std::uint32_t length;
    } cases[] = {{"-1", 0xFFFFFFFFu}, {"2 GiB", 0x80000000u}, {"one more than left", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CByteArray bytes;
        AppendInt32(bytes, c.length);
        AppendBytes(bytes, "ab", 2);
        CRecordBuffer buffer(bytes);
        std::string text;
        try {
            buffer.ReadString(text);
            FAIL();
        } catch (const CAPPException& e) {
            EXPECT_EQ(CaughtErrorText(e), "Reached end of data");
        }
        // The length was already consumed when the text proved too short, so the cursor has to be
        // put back to 0. The array read below depends on this: it meets the same bad length again.
        EXPECT_EQ(buffer.Cursor(), 0u);
        CByteArray array;
        EXPECT_THROW(buffer.ReadBytesArray(array), CAPPException);
    }
    CRecordBuffer buffer(CByteArray{1, 2, 3});
    std::uint32_t value;
    EXPECT_THROW(buffer.ReadInt32(value), CAPPException);
    EXPECT_EQ(buffer.Cursor(), 0u);
}

TEST(ElectionHeader, ExampleEncodesTo69BytesAnd84OnDisk) {
    const CElectionHeader header = Example();
    CByteArray payload;
    header.Encode(payload);
    // Ten integers take 40 bytes, and the strings "ZTK", "General" and "North 7" take 7 + 11 + 11
    // with their lengths, which gives 69.
    EXPECT_EQ(payload.size(), 69u);

    TempDir dir;
    const std::string path = (dir / "h.dat").string();
    CRecordFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.WriteRecord(payload);
    file.Close();
    const std::string stored = ReadFileBytes(path);
    EXPECT_EQ(stored.size(), 84u);
    // The 69 payload bytes are filled up to 72.
    EXPECT_EQ(static_cast<std::uint8_t>(stored[0]), 80);  // L = P + 8 with P = 72

    CRecordBuffer buffer(payload);
    CElectionHeader back;
    back.Decode(buffer);
    EXPECT_EQ(back, header);
}

// Reads the fields one by one instead of calling Decode, because a round trip would still pass if
// Encode and Decode swapped the same two fields. The eight integers compared together all differ,
// so a swap among them shows.
TEST(ElectionHeader, FileOrderOfTheFields) {
    CByteArray payload;
    Example().Encode(payload);
    CRecordBuffer buffer(payload);
    std::uint32_t magic, version;
    std::string code, description, label;
    std::int32_t electionId, batchKey, centerKey, batchId, spare, count, downloadVersion, poll;
    buffer.ReadInt32(magic).ReadInt32(version).ReadString(code).ReadInt32(electionId).ReadInt32(batchKey);
    buffer.ReadInt32(centerKey).ReadInt32(batchId).ReadString(description).ReadString(label).ReadInt32(spare);
    buffer.ReadInt32(count).ReadInt32(downloadVersion).ReadInt32(poll);
    EXPECT_EQ(magic, 0x012CC098u);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(code, "ZTK");
    EXPECT_EQ((std::vector<std::int32_t>{electionId, batchKey, centerKey, batchId, spare, count, downloadVersion, poll}),
              (std::vector<std::int32_t>{12, 41, 3, 1, 0, 5, 2, 4}));
    EXPECT_EQ(description, "General");
    EXPECT_EQ(label, "North 7");
}

TEST(ElectionHeader, DefaultRoundTripEqualityAndDecodingErrors) {
    CElectionHeader header;
    CByteArray payload;
    header.Encode(payload);
    EXPECT_EQ(payload.size(), 52u);
    CRecordBuffer buffer(payload);
    CElectionHeader back;
    back.recordCount = 9;
    EXPECT_NE(back, header);  // differ in the record count only
    back.Decode(buffer);
    EXPECT_EQ(back, header);

    CByteArray otherMagic = payload;
    // Flips the lowest bit of the magic, turning its first stored byte from 0x98 into 0x99.
    otherMagic[0] ^= 1;
    CByteArray version2 = payload;
    // The version follows the 4-byte magic, so byte 4 is its low byte.
    version2[4] = 2;
    CByteArray withTail = payload;
    withTail.push_back(0xAB);
    const struct {
        const char* name;
        CByteArray bytes;
        const char* error;
    } cases[] = {
        {"other magic", otherMagic, "Unrecognized BRS"},
        {"version 2", version2, "Wrong BRS version"},
        {"cut short", CByteArray(payload.begin(), payload.end() - 1), "Reached end of data"},
        {"bytes left over", withTail, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeError(c.bytes), c.error) << c.name;
}
