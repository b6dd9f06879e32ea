/*
 * Exercises a printer port against real files and devices, then the two functions that choose
 * where a report prints and in what order. A port is opened by path, takes lines and is closed,
 * and the file is read back byte for byte to see what arrived. File cases use a temporary folder
 * of their own, while /dev/null and /dev/full play a working and a failing printer.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "TestSupport.h"
#include "platform/PrinterPort.h"

TEST(PrinterPort, AFileIsCreatedAfreshAndTakesLinesEndedByCrLf) {
    testsupport::TempDir dir;
    const std::string path = (dir / "report.txt").string();
    // The old text is longer than the new report, so a port that overwrote without emptying the
    // file would leave a visible tail.
    testsupport::WriteFileBytes(path, "an older report that is much longer\r\n");
    CPrinterPort port;
    ASSERT_TRUE(port.Open(path));
    EXPECT_TRUE(port.WriteLine("   ZERO TOTAL REPORT    "));
    EXPECT_TRUE(port.WriteLine(""));
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(testsupport::ReadFileBytes(path), "   ZERO TOTAL REPORT    \r\n\r\n");
}

TEST(PrinterPort, IsHeldExclusivelyWhileOpen) {
    testsupport::TempDir dir;
    const std::string path = (dir / "report.txt").string();
    CPrinterPort first;
    ASSERT_TRUE(first.Open(path));
    ASSERT_TRUE(first.WriteLine("first"));
    CPrinterPort second;
    EXPECT_FALSE(second.Open(path));
    // The refused opener neither empties nor removes the holder's file.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "first\r\n");
    first.Close();
    EXPECT_TRUE(second.Open(path));
}

TEST(PrinterPort, FailedOpensLeaveNoFile) {
    testsupport::TempDir dir;
    struct Case {
        std::string port;
        const char* why;
    };
    const Case cases[] = {
        {"/dev/marvessa-no-such-printer", "a device must exist"},
        {(dir / "missing" / "report.txt").string(), "a file's folder must exist"},
        {"", "no port named"},
    };
    for (const Case& c : cases) {
        CPrinterPort port;
        EXPECT_FALSE(port.Open(c.port)) << c.why;
        EXPECT_FALSE(port.IsOpen()) << c.why;
        if (!c.port.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.port)) << c.why;
        }
    }
}

TEST(PrinterPort, ADeviceIsWrittenInPlaceAndAFailedWriteIsReported) {
    CPrinterPort sink;
    ASSERT_TRUE(sink.Open("/dev/null"));
    EXPECT_TRUE(sink.WriteLine("TOTALS"));
    EXPECT_TRUE(sink.Close());

    CPrinterPort full;
    ASSERT_TRUE(full.Open("/dev/full"));
    // /dev/full opens normally but fails writes with ENOSPC. Clearing errno first keeps a stale
    // value from passing the check below.
    errno = 0;
    EXPECT_FALSE(full.WriteLine("TOTALS"));
    EXPECT_EQ(errno, ENOSPC);
}

TEST(PrinterPort, ChoosesThePortOrTheSystemPrinter) {
    struct Case {
        std::string port;
        bool reverse;
        bool toPort;
    };
    // "/devices/r.txt" shares the letters "/dev" but is an ordinary path, so it must not follow
    // the device rule, where the reverse flag decides.
    const Case cases[] = {
        {"/dev/lp0", true, true},   {"/dev/lp0", false, false},
        {"/tmp/r.txt", false, true}, {"report.txt", false, true},
        {"", false, true},           {"/devices/r.txt", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintsToPrinterPort(c.port, c.reverse), c.toPort) << c.port << " " << c.reverse;
}

// With three lines in reverse, position 0 maps to index 2 and position 2 to index 0; otherwise
// position and index are equal.
TEST(PrinterPort, ReverseOrderSendsTheLastLineFirst) {
    EXPECT_EQ(PrintedLineIndex(0, 3, false), 0u);
    EXPECT_EQ(PrintedLineIndex(2, 3, false), 2u);
    EXPECT_EQ(PrintedLineIndex(0, 3, true), 2u);
    EXPECT_EQ(PrintedLineIndex(2, 3, true), 0u);
}
