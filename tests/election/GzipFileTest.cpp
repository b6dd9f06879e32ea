/*
 * Checks CGzipFile through its public calls: round trips, mode strings, request limits, misuse,
 * failed opens, failed writes and damaged streams. WriteGzip makes the input in a temporary
 * directory, a test then reopens, cuts or alters it, and ErrorOf turns what was thrown into text
 * that can be compared. A stream has to be open before Read, Write or Close, and Close itself can
 * raise an error that earlier calls left unreported. The request limits hang on the current
 * program variant, which ProgramVariantScope sets for one block and then restores.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "GzipTool.h"
#include "ProgramVariantScope.h"
#include "TestSupport.h"
#include "election/GzipFile.h"
#include "election/util/APPException.h"
#include "platform/File.h"
#include "platform/FileException.h"
#include "platform/NotSupportedException.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

constexpr unsigned kReadBinary = CFile::modeRead | CFile::typeBinary;
constexpr unsigned kWriteBinary = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;

// Fills the buffer from a linear congruential generator with a fixed start, so every run sees the
// same bytes. The cast keeps bits 23 to 30 of the state, since the low bits of such a generator
// repeat quickly. The first state is 1579902326, which gives 188 (0xBC).
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 17;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 23);
    }
    return bytes;
}

// Hands over the whole buffer in one Write, so the size must stay within the limit of the variant
// in force. The explicit Close lets a late write error reach the test as an exception.
void WriteGzip(const std::string& path, const std::string& bytes) {
    CGzipFile file(path, kWriteBinary);
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

// The text of the internal error, or what was thrown instead.
template <typename F>
std::string ErrorOf(F&& f) {
    // Only these three exception types become text; anything else leaves ErrorOf and fails the
    // test. The cause number is part of the file exception's text, so a test can tell diskFull
    // from other causes.
    try {
        f();
    } catch (const CAPPException& e) {
        return CaughtErrorText(e);
    } catch (const CFileException& e) {
        return "file exception " + std::to_string(e.m_cause);
    } catch (const CNotSupportedException&) {
        return "not supported";
    }
    return "no exception";
}

}  // namespace

TEST(GzipFileTest, WrittenBytesReadBackAndTheGzipToolAgrees) {
    TempDir dir;
    std::string path = (dir / "election.dld").string();
    // At 4096 bytes a read, 300000 bytes take 73 full buffers and a last one of 992, so both full
    // and short reads are covered.
    std::string bytes = Pattern(300000);
    WriteGzip(path, bytes);

    CGzipFile file(path, kReadBinary);
    std::string back;
    std::vector<char> buffer(4096);
    while (std::size_t n = file.Read(buffer.data(), buffer.size()))
        back.append(buffer.data(), n);
    // Reading at the end of the stream returns 0, again and again.
    EXPECT_EQ(file.Read(buffer.data(), buffer.size()), 0u);
    file.Close();
    EXPECT_EQ(back, bytes);
    // The tool opens the path on its own, so the comparison comes after both CGzipFile objects
    // have finished with the file.
    EXPECT_EQ(GunzipWithTool(path), bytes);
}

// The cases show how the flags combine: modeCreate with modeWrite truncates ("wb"), but adding
// modeNoTruncate or leaving out modeCreate appends ("ab"). Without typeBinary the suffix is "t"
// instead of "b".
TEST(GzipFileTest, ModeStringsFollowTheOpenFlags) {
    struct Case {
        unsigned flags;
        const char* mode;
    };
    const Case cases[] = {
        {CFile::modeRead | CFile::typeBinary, "rb"},
        {CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, "wb"},
        {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary, "ab"},
        {CFile::modeWrite | CFile::typeBinary, "ab"},
        {CFile::modeReadWrite | CFile::typeBinary, "r+b"},
        {CFile::modeCreate | CFile::typeBinary, "w+b"},
        {CFile::modeRead, "rt"},
    };
    // The flags are streamed in hexadecimal, so a failing case shows which bits were set.
    for (const auto& c : cases)
        EXPECT_EQ(CGzipFile::ModeString(c.flags), c.mode) << std::hex << c.flags;
}

// Each limit is tested on both sides: the terminal accepts 0x20000 (131072) bytes and refuses one
// more, while check-in accepts 0xFFFFF (1048575) and refuses 0x100000.
TEST(GzipFileTest, RequestSizeLimitsOfEachProgram) {
    TempDir dir;
    std::string path = (dir / "big.dld").string();
    // This single write of 1048577 bytes runs before either scope is entered, so it depends on the
    // variant already in force accepting it. Inside the check-in block below it would be over the
    // limit.
    WriteGzip(path, Pattern(0x100001));
    std::vector<char> buffer(0x100001);

    {
        // Declared before the file, the scope is destroyed after it, so the file is opened, used
        // and destroyed under the same variant.
        ProgramVariantScope terminal(ProgramVariant::Terminal);
        CGzipFile file(path, kReadBinary);
        EXPECT_EQ(file.Read(buffer.data(), 0x20000), 0x20000u);
        EXPECT_EQ(ErrorOf([&] { file.Read(buffer.data(), 0x20001); }), "Internal Error");
        // A request for 0 bytes is not an error: it returns 0 although most of the stream is still
        // unread. A return of 0 therefore means the end only when the request was larger than 0.
        EXPECT_EQ(file.Read(buffer.data(), 0), 0u);
    }
    {
        ProgramVariantScope checkIn(ProgramVariant::CheckIn);
        CGzipFile file(path, kReadBinary);
        EXPECT_EQ(file.Read(buffer.data(), 0xFFFFF), 0xFFFFFu);
        EXPECT_EQ(ErrorOf([&] { file.Read(buffer.data(), 0x100000); }), "Internal Error");
        CGzipFile out((dir / "out.dld").string(), kWriteBinary);
        EXPECT_EQ(ErrorOf([&] { out.Write(buffer.data(), 0x100000); }), "Internal Error");
        // The refused Write before this leaves the stream usable, and the largest permitted size
        // still goes through on the same object.
        EXPECT_NO_THROW(out.Write(buffer.data(), 0xFFFFF));
        out.Close();
    }
}

// Separates calls that need an open stream from those that tolerate a closed one. On a closed
// object Flush and Abort do nothing visible, while Read, Write, Close, Seek and GetPosition raise
// the internal error.
TEST(GzipFileTest, MisuseAndUnsupportedOperations) {
    TempDir dir;
    std::string path = (dir / "a.dld").string();
    WriteGzip(path, "abc");
    char buffer[4];

    CGzipFile closed;
    EXPECT_EQ(ErrorOf([&] { closed.Read(buffer, 1); }), "Internal Error");
    EXPECT_EQ(ErrorOf([&] { closed.Write(buffer, 1); }), "Internal Error");
    EXPECT_EQ(ErrorOf([&] { closed.Close(); }), "Internal Error");
    EXPECT_EQ(ErrorOf([&] { closed.Seek(0, CFile::begin); }), "Internal Error");
    EXPECT_EQ(ErrorOf([&] { closed.GetPosition(); }), "Internal Error");
    EXPECT_EQ(ErrorOf([&] { closed.Flush(); }), "no exception");
    EXPECT_EQ(ErrorOf([&] { closed.Abort(); }), "no exception");
    EXPECT_EQ(ErrorOf([&] { CGzipFile("", kReadBinary); }), "Internal Error");

    CGzipFile open(path, kReadBinary);
    // The same Seek gave the internal error on the closed object, so the open state is checked
    // before the operation is turned down as unsupported.
    EXPECT_EQ(ErrorOf([&] { open.Seek(0, CFile::begin); }), "not supported");
    EXPECT_EQ(ErrorOf([&] { open.GetPosition(); }), "not supported");
    open.Close();
    EXPECT_FALSE(open.IsOpen());
}

// Covers both ways of opening: the constructor throws CFileException, while Open returns false and
// fills in the exception object passed to it.
TEST(GzipFileTest, OpenFailuresCarryTheRunTimeError) {
    TempDir dir;
    std::string missing = (dir / "missing.dld").string();
    try {
        CGzipFile file(missing, kReadBinary);
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, ENOENT);
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, missing);
        EXPECT_EQ(CaughtErrorText(e), missing + " was not found.");
    }
    CGzipFile file;
    CFileException error;
    // Write mode would create a missing file but not a missing directory, so the absent "no"
    // directory is what produces ENOENT here.
    EXPECT_FALSE(file.Open((dir / "no" / "such.dld").string(), kWriteBinary, &error));
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_FALSE(file.IsOpen());
}

TEST(GzipFileTest, WriteFailuresAreNeverReportedAsSuccess) {
    // Every byte written to /dev/full fails with ENOSPC; the data reaches the
    // device at the latest when the stream is flushed or closed.
    {
        CGzipFile file("/dev/full", kWriteBinary);
        std::string bytes = Pattern(1000);
        // Write stands outside ErrorOf, so the test relies on these 1000 bytes being buffered
        // without an exception; the error is expected only from the next call.
        file.Write(bytes.data(), bytes.size());
        // Just the presence of an error is required here, not its kind; the second block pins the
        // diskFull cause for Close.
        EXPECT_NE(ErrorOf([&] { file.Flush(); }), "no exception");
        file.Abort();
    }
    {
        CGzipFile file("/dev/full", kWriteBinary);
        std::string bytes = Pattern(1000);
        file.Write(bytes.data(), bytes.size());
        EXPECT_EQ(ErrorOf([&] { file.Close(); }), "file exception " + std::to_string(CFileException::diskFull));
        // A Close that throws still leaves the object closed, so the caller must not close it a
        // second time.
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(GzipFileTest, AStreamCutBeforeItsEndIsAShortFile) {
    TempDir dir;
    std::string wholePath = (dir / "whole.dld").string();
    std::string bytes = Pattern(5000);
    WriteGzip(wholePath, bytes);
    std::string compressed = ReadFileBytes(wholePath);

    // Cut inside the data, and inside the 8-byte trailer after all the data.
    for (std::size_t cut : {compressed.size() / 2, compressed.size() - 8, compressed.size() - 1}) {
        std::string path = (dir / ("cut" + std::to_string(cut))).string();
        WriteFileBytes(path, compressed.substr(0, cut));
        CGzipFile file(path, kReadBinary);
        std::vector<char> buffer(bytes.size() + 1);
        EXPECT_EQ(ErrorOf([&] {
                      std::size_t total = 0;
                      while (std::size_t n = file.Read(buffer.data() + total, 1000))
                          total += n;
                  }),
                  "Internal Error")
            << "cut at " << cut;
        // The exception text is the same for several errors, so GetFault is what tells a cut
        // stream from a damaged one, and it stays readable after the throw.
        EXPECT_EQ(file.GetFault(), CGzipFile::Fault::cutShort);
        // Closed after the first bytes: zlib has read ahead to the cut, and the
        // close says so (never "disk full", which is for writing).
        CGzipFile early(path, kReadBinary);
        ASSERT_EQ(early.Read(buffer.data(), 4), 4u);
        EXPECT_EQ(ErrorOf([&] { early.Close(); }), "Internal Error") << "cut at " << cut;
        EXPECT_EQ(early.GetFault(), CGzipFile::Fault::cutShort);
    }

    // A flipped byte of the data or of its check value: damaged.
    for (std::size_t at : {compressed.size() / 2, compressed.size() - 8}) {
        // This inner "bytes" hides the outer one: it is a copy of the compressed stream, not the
        // 5000 plain bytes.
        std::string bytes = compressed;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
        std::string path = (dir / ("flip" + std::to_string(at))).string();
        WriteFileBytes(path, bytes);
        CGzipFile file(path, kReadBinary);
        // CheckRest gives its verdict as a return value, so no ErrorOf is needed. Offset size - 8
        // is the first byte of the stored CRC: there the data is intact and only the comparison
        // fails.
        EXPECT_EQ(file.CheckRest(), CGzipFile::Fault::damaged) << "flip at " << at;
    }
    // The uncut, unflipped file is the control: it shows that the faults above come from the
    // changes made to the copies.
    CGzipFile whole(wholePath, kReadBinary);
    EXPECT_EQ(whole.CheckRest(), CGzipFile::Fault::none);
    EXPECT_TRUE(whole.ReachedEnd());
}
