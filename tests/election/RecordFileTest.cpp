/*
 * Tests the record file down to its bytes. A record is stored as a 4-byte length L, a 4-byte
 * check, the 4-byte payload size N and the enciphered payload padded to whole blocks, so L is 8
 * plus N rounded up to 8. WriteRecords builds a file, tests change the stored bytes directly, and
 * ReadAllCause reports how reading ends. Reading and seeking share one record index, which stands
 * at kNoRecord after opening until a seek places it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "election/RecordFile.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Bytes step by 31 from the seed and wrap at 256: with seed 1, byte 9 is 280 - 256 = 24. Different
// seeds keep records distinguishable.
Bytes Payload(std::size_t n, std::uint8_t seed = 1) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
    return bytes;
}

// Reads four bytes, lowest first, by starting from the highest: 08 00 00 80 gives 0x80000008. The
// cast to unsigned stops bytes from 0x80 upward from being sign-extended. Four bytes must exist at
// the offset.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return v;
}

// Returns void because the ASSERT macros leave the function with a plain return.
void WriteRecords(const std::string& path, const std::vector<Bytes>& payloads) {
    CRecordFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    for (const auto& p : payloads)
        file.WriteRecord(p);
    file.Close();
}

// Reads records until the end; returns the cause of a CRecordFileException, or 0.
int ReadAllCause(const std::string& path, std::size_t* records = nullptr) {
    // The path must end in "records.dat", since the exception is expected to carry just the file
    // name, without its directory. The record count is stored only when reading reaches a clean
    // end.
    CRecordFile file;
    EXPECT_TRUE(file.Open(path, CFile::modeRead));
    file.SeekToBegin();
    Bytes payload;
    std::size_t count = 0;
    try {
        while (file.ReadRecord(payload))
            ++count;
    } catch (const CRecordFileException& e) {
        EXPECT_EQ(e.FileName(), "records.dat");
        return e.Cause();
    }
    if (records)
        *records = count;
    return 0;
}

}  // namespace

// The arguments are length, starting value and data, so a length of 0 returns the start and
// permits a null pointer. The results use all 32 bits in spite of the 16 in the name.
TEST(Crc16Update, CheckValues) {
    EXPECT_EQ(Crc16Update(0, 0, nullptr), 0u);
    EXPECT_EQ(Crc16Update(3, 0, reinterpret_cast<const std::uint8_t*>("abc")), 0x7C749DD6u);
    EXPECT_EQ(Crc16Update(9, 0, reinterpret_cast<const std::uint8_t*>("123456789")), 0x869031C3u);
}

TEST(RecordFile, FrameLengthsAndRoundTrip) {
    TempDir dir;
    const std::string path = (dir / "records.dat").string();
    const struct {
        std::size_t n;
        std::uint32_t l;
    } cases[] = {{0, 8}, {1, 16}, {8, 16}, {9, 24}};
    std::vector<Bytes> payloads;
    for (const auto& c : cases)
        payloads.push_back(Payload(c.n));
    WriteRecords(path, payloads);

    const std::string stored = ReadFileBytes(path);
    std::size_t offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(U32At(stored, offset), c.l);
        EXPECT_EQ(U32At(stored, offset + 8), c.n);
        if (c.n == 0) {
            EXPECT_EQ(U32At(stored, offset + 4), 0u);
        }
        // L does not count its own four bytes, hence the 4. The frames take 12 + 20 + 20 + 28 = 80
        // bytes, and ending exactly at the file size proves that there is no header or trailer
        // around them.
        offset += 4 + c.l;
    }
    EXPECT_EQ(offset, stored.size());

    CRecordFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    EXPECT_EQ(file.GetRecordIndex(), CRecordFile::kNoRecord);
    file.SeekToBegin();
    Bytes payload;
    for (const auto& p : payloads) {
        ASSERT_EQ(file.ReadRecord(payload), 1);
        EXPECT_EQ(payload, p);
    }
    // The end is a return of 0, not an exception; it clears the payload and leaves the index at 4,
    // the number of records read.
    EXPECT_EQ(file.ReadRecord(payload), 0);
    EXPECT_TRUE(payload.empty());
    EXPECT_EQ(file.GetRecordIndex(), 4u);
}

TEST(RecordFile, DamagedFilesGiveTheirCauses) {
    TempDir dir;
    const std::string path = (dir / "records.dat").string();
    WriteRecords(path, {Payload(20), Payload(33, 7)});
    const std::string good = ReadFileBytes(path);
    // The first payload of 20 bytes is padded to 24, so L is 32 and record 1 starts at offset 36.
    // With 33 bytes padded to 40 it ends at 88, and its data begins 12 bytes after its start.
    const std::size_t second = 4 + U32At(good, 0);  // offset of record 1

    auto withTail = [&](std::size_t keep) { return good.substr(0, keep); };
    std::string flipped = good;
    flipped[second + 12 + 3] ^= 0x20;  // a ciphertext byte of record 1
    std::string shortLength = good;
    shortLength[second] = 5;  // L below 8
    std::string badPadding = good;
    // Changes the size from 33 to 1 while 40 data bytes remain, which would mean 39 bytes of
    // padding.
    badPadding[second + 8] = 1;  // N = 1 with 40 bytes of data: more than 7 pad bytes
    std::string huge = good.substr(0, second);
    // The explicit length 4 is needed because the literal contains zero bytes. Only 8 bytes follow
    // a length that claims 2147483656.
    huge += std::string("\x08\x00\x00\x80", 4) + std::string(8, '\0');  // L = 2 GiB + 8

    // A file that stops between records is a normal end (0). Cause 1 stands for a record that is
    // incomplete or contradicts itself, 2 for a length field that is cut or below 8, and 3 for
    // contents that fail the check.
    const struct {
        const char* name;
        std::string bytes;
        int cause;
    } cases[] = {
        {"ends after a record", withTail(second), 0},
        {"ends inside L", withTail(second + 2), 2},
        {"ends inside check", withTail(second + 6), 1},
        {"ends inside N", withTail(second + 10), 1},
        {"ends inside the data", withTail(good.size() - 1), 1},
        {"L below 8", shortLength, 2},
        {"N and L disagree", badPadding, 1},
        {"flipped ciphertext byte", flipped, 3},
        {"2 GiB length", huge, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadAllCause(path), c.cause);
        // The time limit guards the 2 GiB case: the claimed length has to be rejected quickly, not
        // worked through.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // Every ciphertext byte counts: with at most 7 pad bytes no block is all padding.
    for (std::size_t at = second + 12; at < good.size(); ++at) {
        std::string bytes = good;
        bytes[at] ^= 0x01;
        WriteFileBytes(path, bytes);
        EXPECT_EQ(ReadAllCause(path), 3) << "byte " << at;
    }
}

// The payloads hold 0, 5, 10, 15 and 20 bytes, so frames differ in size and a seek cannot multiply
// by a fixed one. Record 3 starts at 12 + 20 + 28 = 60.
TEST(RecordFile, SeekRecordWalksLengthFields) {
    TempDir dir;
    const std::string path = (dir / "records.dat").string();
    std::vector<Bytes> payloads;
    for (std::uint8_t i = 0; i < 5; ++i)
        payloads.push_back(Payload(i * 5u, i));
    WriteRecords(path, payloads);

    CRecordFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    Bytes payload;
    file.SeekRecord(3, CFile::begin);  // the fresh index (0xFFFF) rewinds first
    EXPECT_EQ(file.GetRecordIndex(), 3u);
    ASSERT_EQ(file.ReadRecord(payload), 1);
    EXPECT_EQ(payload, payloads[3]);
    ASSERT_EQ(file.ReadRecord(payload), 1);
    EXPECT_EQ(file.GetRecordIndex(), 5u);
    EXPECT_EQ(file.ReadRecord(payload), 0);

    file.SeekRecord(1, CFile::begin);  // index 5 > 1: rewinds and skips record 0
    ASSERT_EQ(file.ReadRecord(payload), 1);
    EXPECT_EQ(payload, payloads[1]);
    // With CFile::current the number is still the target record, not a distance: the index is 2
    // here, and 2 + 4 would lie past the end, yet record 4 is read.
    file.SeekRecord(4, CFile::current);
    ASSERT_EQ(file.ReadRecord(payload), 1);
    EXPECT_EQ(payload, payloads[4]);

    file.SeekRecord(5, CFile::begin);  // just after the last record
    EXPECT_EQ(file.ReadRecord(payload), 0);
    // Seeking to the end sets the index to kNoRecord instead of 5, because no records are counted
    // on the way; a read there still reports the end.
    file.SeekRecord(0, CFile::end);
    EXPECT_EQ(file.GetRecordIndex(), CRecordFile::kNoRecord);
    EXPECT_EQ(file.ReadRecord(payload), 0);

    try {
        // Position 5, just after the five records, was allowed above; a target beyond it is an
        // error with cause 1, not a silent stop at the end.
        file.SeekRecord(9, CFile::begin);
        FAIL() << "seek past the last record";
    } catch (const CRecordFileException& e) {
        EXPECT_EQ(e.Cause(), 1);
    }
}

TEST(RecordFile, SeekThroughALengthThatRunsPastTheEndFails) {
    TempDir dir;
    const std::string path = (dir / "records.dat").string();
    WriteRecords(path, {Payload(20), Payload(20)});
    std::string bytes = ReadFileBytes(path);
    // Byte 3 is the high byte of L, so 32 becomes 0x7F000020 in a file of only 72 bytes.
    bytes[3] = '\x7F';  // record 0 claims almost 2 GiB
    WriteFileBytes(path, bytes);
    CRecordFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    try {
        // Skipping record 0 relies on its length alone and reads no payload, so the seek itself
        // must compare the length with the file's end. Otherwise the file would be left positioned
        // far beyond its data.
        file.SeekRecord(1, CFile::begin);
        FAIL() << "seek over a length longer than the file";
    } catch (const CRecordFileException& e) {
        EXPECT_EQ(e.Cause(), 1);
    }
}
