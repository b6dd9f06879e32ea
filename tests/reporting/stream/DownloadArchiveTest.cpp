/*
 * Pins down the byte format of the download stream and of the header carried in it. Values are
 * written through an archive into a memory file and compared with literal bytes, or prepared bytes
 * are read back through a second archive. The archive's version decides how wide a count is, so
 * writer and reader must be given the same one before any count passes. Input that is cut short or
 * claims too much, and values too large for their field, must all end in the same internal error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "election/util/APPException.h"
#include "reporting/stream/DownloadArchive.h"
#include "reporting/stream/DownloadHeader.h"
#include "tests/reporting/stream/MemoryFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the bytes while the archive still exists, so a write has to reach the file at once and
// cannot wait for the archive's destructor. The version is set before the callback runs, which
// lets a callback choose its own.
std::string Written(const std::function<void(CDownloadArchive&)>& write, std::int32_t version = -1) {
    MemoryFile file;
    CDownloadArchive archive(file);
    archive.SetVersion(version);
    write(archive);
    return file.bytes();
}

// False means either that nothing was thrown or that the text differed. An exception of another
// type passes through and fails the test by itself.
bool ThrowsInternalError(const std::function<void()>& f) {
    try {
        f();
    } catch (const CAPPException& e) {
        return CaughtErrorText(e) == "Internal Error";
    }
    return false;
}

}  // namespace

TEST(DownloadArchiveTest, EncodingsAreLittleEndianWithCountPrefixes) {
    struct Case {
        const char* name;
        std::function<void(CDownloadArchive&)> write;
        std::string bytes;
    };
    // Expected bytes with zeros in them need an explicit length, since a plain literal would end
    // at the first zero. The split in "\x03\x00" "abc" keeps the letters from being taken as
    // further hex digits. Strings carry a 16-bit length and byte arrays a 32-bit one, while the
    // count 5 takes two bytes in version 3 and four in version 5.
    const std::vector<Case> cases = {
        {"empty string", [](CDownloadArchive& a) { a << std::string(); }, std::string("\x00\x00", 2)},
        {"abc", [](CDownloadArchive& a) { a << std::string("abc"); }, std::string("\x03\x00" "abc", 5)},
        {"empty byte array", [](CDownloadArchive& a) { a << Bytes(); }, std::string(4, '\0')},
        {"byte array", [](CDownloadArchive& a) { a << Bytes{0xAA, 0xBB}; }, std::string("\x02\x00\x00\x00\xAA\xBB", 6)},
        {"u32", [](CDownloadArchive& a) { a << std::uint32_t(0x012CC098); }, std::string("\x98\xC0\x2C\x01", 4)},
        {"i32 -2", [](CDownloadArchive& a) { a << std::int32_t(-2); }, std::string("\xFE\xFF\xFF\xFF", 4)},
        {"u16", [](CDownloadArchive& a) { a << std::uint16_t(0x1234); }, std::string("\x34\x12", 2)},
        {"count, version 3", [](CDownloadArchive& a) { a.SetVersion(3); a.WriteCount(5); }, std::string("\x05\x00", 2)},
        {"count, version 5", [](CDownloadArchive& a) { a.SetVersion(5); a.WriteCount(5); }, std::string("\x05\x00\x00\x00", 4)},
        {"free string operation", [](CDownloadArchive& a) { StoreArchiveString("Oak", a); }, std::string("\x03\x00" "Oak", 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write), c.bytes) << c.name;
}

TEST(DownloadArchiveTest, ReadsBackWhatWasWritten) {
    std::string bytes = Written([](CDownloadArchive& a) {
        a << std::int32_t(-7) << std::uint16_t(65535) << std::string("Precinct 101 - O'Brien Hall")
          << Bytes{1, 2, 3} << std::uint8_t(9);
        // 70000 does not fit in 16 bits, so this count needs the wide form of version 5, and the
        // reader below must set that version too.
        a.WriteCount(70000);
    }, 5);
    MemoryFile file(bytes);
    CDownloadArchive archive(file);
    archive.SetVersion(5);
    std::int32_t i = 0;
    std::uint16_t w = 0;
    std::string s;
    Bytes b;
    std::uint8_t u8 = 0;
    archive >> i >> w >> s >> b >> u8;
    EXPECT_EQ(i, -7);
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(s, "Precinct 101 - O'Brien Hall");
    EXPECT_EQ(b, (Bytes{1, 2, 3}));
    EXPECT_EQ(u8, 9);
    EXPECT_EQ(archive.ReadCount(), 70000u);
    // Ending exactly at the last byte shows that no field read too much or too little.
    EXPECT_EQ(file.position(), bytes.size());
}

TEST(DownloadArchiveTest, AStringEndsAtItsFirstZeroByteAndTheStreamStaysInStep) {
    // The length 5 covers a, b, the zero, c and d. All five bytes must be consumed although only
    // "ab" is kept, or the next integer would start at the wrong byte instead of giving 7.
    MemoryFile file(std::string("\x05\x00" "ab\0cd" "\x07\x00\x00\x00", 11));
    CDownloadArchive archive(file);
    std::string s;
    std::int32_t next = 0;
    archive >> s >> next;
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(next, 7);
}

TEST(DownloadArchiveTest, EveryShortReadIsTheInternalError) {
    std::string bytes = Written([](CDownloadArchive& a) {
        a << std::uint32_t(1) << std::string("Riverside") << Bytes(300, 0x55) << std::uint16_t(2);
    });
    // The stream is 4 + 2 + 9 + 4 + 300 + 2 = 321 bytes long, so the cuts run from 0 to 320 and
    // fall inside each length prefix as well as each value. The full length is left out because it
    // would read without error.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        MemoryFile file(bytes.substr(0, cut));
        CDownloadArchive archive(file);
        std::uint32_t u = 0;
        std::string s = "unchanged";
        Bytes b;
        std::uint16_t w = 0;
        EXPECT_TRUE(ThrowsInternalError([&] { archive >> u >> s >> b >> w; })) << "cut at " << cut;
    }
}

TEST(DownloadArchiveTest, LengthsAreCheckedBeforeAnythingIsReserved) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t limit;
        bool ok;
    };
    // The limit itself is excluded: three bytes fail with limit 3 and pass with limit 4. The
    // length 0x7FFFFFFF is just below 1u << 31, so that case gets past the limit and must fail
    // because only three bytes follow.
    const Case cases[] = {
        {"negative length", std::string("\xFF\xFF\xFF\xFF", 4), 1u << 31, false},
        {"length beyond the stream", std::string("\xFF\xFF\xFF\x7F" "abc", 7), 1u << 31, false},
        {"at the limit", std::string("\x03\x00\x00\x00" "abc", 7), 3, false},
        {"below the limit", std::string("\x03\x00\x00\x00" "abc", 7), 4, true},
    };
    for (const auto& c : cases) {
        MemoryFile file(c.bytes);
        CDownloadArchive archive(file);
        Bytes b;
        bool threw = ThrowsInternalError([&] { archive.ReadByteArray(b, c.limit); });
        EXPECT_EQ(!threw, c.ok) << c.name;
        // Memory grows with the bytes that arrived, never with the claimed length.
        EXPECT_LE(b.capacity(), std::size_t(CDownloadArchive::kPieceSize)) << c.name;
    }
}

// The largest 16-bit length is 65535; 65536 cut to 16 bits would be written as 0 and leave the
// reader out of step. The file must still be empty after both refusals, so the check has to come
// before the length prefix is written.
TEST(DownloadArchiveTest, ValuesTheFormatCannotCarryAreRefusedNotCut) {
    MemoryFile file;
    CDownloadArchive archive(file);
    EXPECT_TRUE(ThrowsInternalError([&] { archive << std::string(65536, 'x'); }));
    // Version 3 selects the 16-bit count; in version 5 the same number would fit.
    archive.SetVersion(3);
    EXPECT_TRUE(ThrowsInternalError([&] { archive.WriteCount(65536); }));
    EXPECT_TRUE(file.bytes().empty());
    EXPECT_NO_THROW(archive << std::string(65535, 'x'));
}

TEST(DownloadHeaderTest, LayoutAndRoundTripWithReservedFields) {
    CDownloadHeader header;
    header.ElectionID = 0x01020304;
    header.Description = "General";
    header.ElectionDate = "11/03/26";
    // Only the first and last of the four reserved words are set. The expected bytes have zeros
    // for the middle two, so a new header must start with them cleared.
    header.Reserved1[0] = 0xFFFF;
    header.Reserved1[3] = 7;
    header.VoteCenterKey = 4112;
    header.VoteCenterId = 12;
    header.VoteCenterLabel = "Riverside";
    header.DownloadVersion = 2;
    header.DownloadCopy = 3;
    header.Reserved2 = 0xBEEF;
    header.CounterBatchKey = -1;
    header.CounterBatchId = 3;
    header.RepPhoneNumber = "555-0142";
    header.ServerIP = "192.0.2.25";
    header.PPPHint = 1;
    header.PPPUser = "vc012";
    header.PPPPassword = "pw";

    std::string bytes = Written([&](CDownloadArchive& a) { header.Write(a); });
    // Fields follow each other without padding, and the reserved words have no count in front. The
    // vote center key 4112 is 0x1010 and gives 10 10 00 00, while the batch key -1 gives four FF
    // bytes. A new or moved field has to be matched here in the same place.
    const std::string expected = std::string("\x04\x03\x02\x01", 4) + std::string("\x07\x00", 2) + "General" +
                                 std::string("\x08\x00", 2) + "11/03/26" +
                                 std::string("\xFF\xFF\x00\x00\x00\x00\x07\x00", 8) +
                                 std::string("\x10\x10\x00\x00\x0C\x00\x00\x00", 8) + std::string("\x09\x00", 2) +
                                 "Riverside" + std::string("\x02\x00\x03\x00\xEF\xBE", 6) +
                                 std::string("\xFF\xFF\xFF\xFF\x03\x00\x00\x00", 8) + std::string("\x08\x00", 2) +
                                 "555-0142" + std::string("\x0A\x00", 2) + "192.0.2.25" + std::string("\x01\x00", 2) +
                                 std::string("\x05\x00", 2) + "vc012" + std::string("\x02\x00", 2) + "pw";
    EXPECT_EQ(bytes, expected);

    // Neither archive is given a version from 3 or 5 here, so the header must read back without
    // one being chosen.
    MemoryFile file(bytes);
    CDownloadArchive archive(file);
    CDownloadHeader back;
    back.Read(archive);
    EXPECT_EQ(back, header);
    EXPECT_EQ(back.GetWordField(CDownloadHeader::DownloadVersionField), 2);
    EXPECT_EQ(back.GetWordField(CDownloadHeader::DownloadCopyField), 3);
    // Comparing addresses proves that the lookup returns the member itself and not an equal copy.
    EXPECT_EQ(&back.GetStringField(CDownloadHeader::VoteCenterLabelField), &back.VoteCenterLabel);
    EXPECT_EQ(back.GetStringField(CDownloadHeader::PPPUserField), "vc012");
}
