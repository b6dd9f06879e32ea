// The election download against the simulated host: the stored file, the
// label file and the printed label, Build Election on the result, and every
// way the host can fail, none of which leaves a file behind.

#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "election/GzipFile.h"
#include "reporting/transfer/TransferElectionDlg.h"

using namespace transfertest;

namespace {

struct DownloadFixture : TerminalFixture {
    using TerminalFixture::TerminalFixture;

    // The host's address has to be in the settings before Download runs. This body runs for the
    // default constructor only, not for the constructors inherited above.
    DownloadFixture() { SetSetting(kTransferParamsKey, "Host", "127.0.0.1"); }

    // Runs one whole download with a new dialog and returns its result, IDOK or IDCANCEL. The
    // fixture's confirm function answers the dialog's question and records the operation it was
    // asked about.
    int Download() {
        CTransferElectionDlg dialog(doc);
        dialog.SetConfirm(confirm.Function());
        return dialog.DoModal();
    }
};

// Unpacks a whole file in pieces of up to 4096 bytes, until a read returns 0. Each piece is
// appended by its length, because the data is binary and may hold zero bytes.
std::string Gunzip(const std::string& path) {
    CGzipFile file(path, CFile::modeRead | CFile::typeBinary);
    std::string out;
    char buffer[4096];
    for (;;) {
        const std::uint32_t got = file.Read(buffer, sizeof buffer);
        if (got == 0)
            break;
        out.append(buffer, got);
    }
    return out;
}

}  // namespace

TEST(DownloadEndToEnd, StoresTheDownloadWritesTheLabelsAndBuildElectionOpensIt) {
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse print order" : "natural print order");
        DownloadFixture f;
        // The value is one byte in both passes. It is built by count because a plain "\0" literal
        // would convert to an empty string instead of a single zero byte.
        SetSetting(kProductKey, "PrintReverse", std::string(1, reverse ? '\1' : '\0'), REG_BINARY);
        ASSERT_EQ(f.Download(), IDOK);
        EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Transfer Completed"});
        EXPECT_EQ(f.confirm.operations, std::vector<std::string>{"Download Election"});
        EXPECT_EQ(f.MediaFiles(), (std::vector<std::string>{"election.dld", "label.txt"}));

        // The magic, 3 and the host's bytes unchanged.
        const std::string body = hostsim::DownloadBody(f.election);
        const std::string stored = Gunzip((f.media / "election.dld").string());
        // The length 8 must be given: without it the literal would end at its first zero byte,
        // after five characters, and the comparison would fail.
        EXPECT_EQ(stored.substr(0, 8), std::string("\x98\xC0\x2C\x01\x03\x00\x00\x00", 8));
        EXPECT_EQ(stored.substr(8), body);

        EXPECT_EQ(testsupport::ReadFileBytes(f.media / "label.txt"),
                  "ElectionKey       20260512\r\n"
                  "ElectionLabel     Village of Cedar Falls Municipal Election\r\n"
                  "ElectionDate      May 12, 2026\r\n"
                  "VoteCenterKey     3101\r\n"
                  "VoteCenterId      1\r\n"
                  "VoteCenterLabel   Cedar Falls Village Hall\r\n"
                  "CounterBatchId    1\r\n"
                  "CounterBatchKey   52001\r\n");

        const std::string label = testsupport::ReadFileBytes(f.PrinterPath());
        // 14 lines of 24 characters, each with a carriage return and a line feed, make 14 * 26 =
        // 364 bytes.
        ASSERT_EQ(label.size(), 364u);
        // The date is longer than 10 characters, so line 9 is cut to 24.
        const std::string line9 = "May 12, 2026     EID:135";
        // Listed from top to bottom and without trailing blanks; the loop below adds the padding
        // and, for reverse printing, turns the order round.
        const std::vector<std::string> lines = {
            "",
            "",
            "************************",
            " Village of Cedar Falls",
            "   Municipal Election",
            "",
            "Cedar Falls Village Hall",
            "",
            line9,
            "VCenter:            1-01",
            "Version:  1   Copy:    1",
            "************************",
            "",
            "",
        };
        std::string expected;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[reverse ? lines.size() - 1 - i : i];
            // Every line is padded to 24, so " Village of Cedar Falls" with 23 characters gets one
            // blank. No entry may be longer than 24, as the unsigned subtraction would wrap to a
            // huge count.
            expected += line + std::string(24 - line.size(), ' ') + "\r\n";
        }
        EXPECT_EQ(label, expected);

        // Build Election opens the medium.
        ASSERT_TRUE(f.doc.CheckMediaDrive());
        EXPECT_EQ(f.doc.OpenNewElection(), 1);
        // One pass is enough for the log and the seed, as the print order concerns only the label.
        if (!reverse) {
            f.host.WriteLog(testsupport::ArtifactPath("hostsim-download.log").string());
            // The host's replies of a good download, for the transfer fuzz target.
            const std::vector<std::uint8_t> sent = f.host.Connections().at(0).sent;
            testsupport::SaveFuzzSeed("transfer", "download", std::string(1, '\0') + std::string(sent.begin(), sent.end()));
        }
    }
}

TEST(DownloadEndToEnd, HostFailuresLeaveNoFileBehind) {
    using A = hostsim::Fault::Action;
    // The step says where in the exchange the fault strikes, and error is the text expected in the
    // first message box.
    struct Case {
        const char* name;
        std::string step;
        hostsim::Fault fault;
        std::string error;
    };
    // The bad lengths end in different ways. A negative one or one above the limit is rejected as
    // an internal error, while one that merely runs past the data is accepted and fails in the
    // read. Zero passes as a length too, and only the missing tables give it away.
    const std::vector<Case> cases = {
        {"N = 0", "data", {A::ZeroLength, "", 0, 0}, "cut short"},
        {"refused at the request", "request", {A::Refuse, "No election for you", 0, 0}, "No election for you"},
        {"refused at the confirmation", "confirm", {A::Refuse, "Try later", 0, 0}, "Try later"},
        {"refused with a text of 65,535 bytes", "confirm", {A::LongText, "", 0, 0}, std::string(1023, 'x')},  // as far as the error box shows
        {"cut inside the data", "data", {A::Cut, "", 5000, 0}, "Failed read"},
        {"N < 0", "data", {A::NegativeLength, "", 0, 0}, "Internal Error"},
        {"N above DownloadMaxBytes", "data", {A::HugeLength, "", 0, 0}, "Internal Error"},
        {"N past the data", "data", {A::LengthPastData, "", 0, 0}, "Failed read"},
        {"cut in the handshake", "handshake", {A::Cut, "", 1, 0}, "Failed read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadFixture f;
        f.host.SetFaults({{0, c.step, c.fault}});
        EXPECT_EQ(f.Download(), IDCANCEL);
        const auto texts = f.boxes.Texts();
        // Exactly two boxes, the cause first and then the general failure. The assertion stops the
        // test here if there are fewer, since both are indexed below.
        ASSERT_EQ(texts.size(), 2u);
        // A download that arrives without its tables is named as the medium's file.
        const std::string cutShort = "The election download file " + f.media.folder() + "election.dld is cut short";
        // "cut short" in the table is a key for the full sentence, which holds the media folder
        // and so is known only once the fixture exists. The comparison is wrapped in EXPECT_TRUE
        // so that a mismatch prints 80 characters and the size, not the whole long text.
        EXPECT_TRUE(texts[0] == (c.error == "cut short" ? cutShort : c.error)) << texts[0].substr(0, 80) << " (" << texts[0].size() << " characters)";
        EXPECT_EQ(texts[1], "Transfer Failed");
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(f.MediaFiles().empty()) << f.MediaFiles().front();
        EXPECT_FALSE(fs::exists(f.PrinterPath()));
    }
}

TEST(DownloadEndToEnd, FailedPrintIsShownAndTheDownloadStillCounts) {
    // An empty port name and a device that does not exist must give the same message. It comes
    // before the completion message, and both files stay on the medium.
    for (const std::string& port : {std::string(), std::string("/dev/no-such-printer")}) {
        SCOPED_TRACE(port);
        DownloadFixture f;
        SetSetting(kProductKey, "PrinterComPort", port);
        EXPECT_EQ(f.Download(), IDOK);
        EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{"Unable to open printer port.", "Transfer Completed"}));
        EXPECT_EQ(f.MediaFiles(), (std::vector<std::string>{"election.dld", "label.txt"}));
    }
}

TEST(DownloadEndToEnd, HostServesTheBodyOfAnExistingDownloadFile) {
    testsupport::TempDir dir;
    const electiongen::Election election = SampleElection();
    electiongen::WriteDownloadFile((dir / "election.dld").string(), election, 3);
    // The body read back must equal the one generated directly, so what the file holds in front of
    // the body must not be served with it.
    EXPECT_EQ(hostsim::DownloadBodyFromFile((dir / "election.dld").string()), hostsim::DownloadBody(election));
    testsupport::WriteFileBytes(dir / "other.dld", "not gzip, not a download");
    // A file that cannot be unpacked has to raise an error; its raw bytes must not be served as an
    // election.
    EXPECT_THROW(hostsim::DownloadBodyFromFile((dir / "other.dld").string()), std::runtime_error);
}
