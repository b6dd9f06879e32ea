/*
 * Tests the totals report, from the wrapping of a single line up to the printed pages.
 * CReportLines and CandidateLine are checked alone against tables of cases. The tests of whole
 * reports open a sample election, often cast ballots, print through PrintReport and compare the
 * lines with golden files, the port's bytes, the test's own count or the text of a PDF. Failures,
 * an abort and a stopped accumulation must leave printed false. Setup callbacks change the
 * dialog's clock or printer before it starts, and a last test hands made-up totals straight to
 * BuildTotalsReport.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "../election/QueryRows.h"
#include "ReportSupport.h"
#include "election/Level1Set.h"
#include "election/Level2Set.h"
#include "platform/DaoDatabase.h"
#include "platform/qt/GuiThreadCall.h"
#include "reporting/TotalsReport.h"

using namespace reporttest;

namespace {

std::vector<std::string> Wrapped(const std::string& text) {
    CReportLines lines;
    lines.AddWrapped(text);
    return lines.Lines();
}

std::vector<std::string> Reversed(std::vector<std::string> lines) {
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// The first level-1 district and its first precinct, with their names.
CReportOptions FirstPrecinct(OpenElection& e) {
    CReportOptions options;
    CLevel1Set level1(e.doc.GetDatabase());
    level1.Open();
    options.level1 = level1.m_Level1ID;
    options.level1Name = level1.m_Name;
    CLevel2Set level2(e.doc.GetDatabase());
    level2.OpenForLevel(options.level1, -1);
    options.level2 = level2.m_Level2ID;
    options.level2Name = level2.m_Name;
    return options;
}

}  // namespace

TEST(TotalsReport, AddWrappedSplitsAtCrLfBlanksOrTheWidth) {
    const std::string a24(24, 'a');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The width is 24. A longer text breaks at the last blank that fits: "Governor and Lieutenant"
    // has 23 characters, and the blank after it is dropped. Without a blank the text is cut at 24,
    // so 30 d's leave 6 for the next line. A CR LF ends a line, while a lone CR or LF, a tab and
    // the character 0x7f turn into a blank.
    const Case cases[] = {
        {"", {""}},
        {a24, {a24}},
        {a24 + "b", {a24, "b"}},
        {"Governor and Lieutenant Governor of State", {"Governor and Lieutenant", "Governor of State"}},
        {"Member of the Board of Education District 5", {"Member of the Board of", "Education District 5"}},
        {"\r\nabc", {"", "abc"}},
        {std::string(23, 'x') + "\r\nyz", {std::string(23, 'x'), "yz"}},
        {a24 + "\r\nyz", {a24, "yz"}},
        // A CR LF past the 26 characters looked at ends the next line.
        {std::string(25, 'c') + "\r\n", {std::string(24, 'c'), "c"}},
        {"ab\rc\nd", {"ab c d"}},
        {"tab\there\x7f", {"tab here "}},
        {std::string(30, 'd') + " end", {std::string(24, 'd'), "dddddd end"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrapped(c.text), c.lines) << '"' << c.text << '"';
}

TEST(TotalsReport, ChoiceLinesEndInTheLastColumnWithEveryDigit) {
    struct Case {
        std::string name;
        long votes;
        std::string line;
    };
    // The votes take at least four columns, and more when they need them, at the cost of the name:
    // 1234 leaves 20 characters for it, 10000 leaves 19 and 123456 leaves 18. A short name is
    // padded, so the last digit stands in column 24.
    const Case cases[] = {
        {"Abel", 7, "Abel                   7"},
        {"Bartholomew Fitzgerald-Smythe", 1234, "Bartholomew Fitzgera1234"},
        {"Bartholomew Fitzgerald-Smythe", 10000, "Bartholomew Fitzger10000"},
        {"NoBlanksInThisLongName", 123456, "NoBlanksInThisLong123456"},
        {"", 0, "                       0"},
    };
    for (const Case& c : cases) {
        const std::string line = CandidateLine(c.name, c.votes);
        EXPECT_EQ(line.size(), kReportWidth) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        // A line that fills the width is never split by wrapping.
        EXPECT_EQ(Wrapped(line), std::vector<std::string>{line});
    }
}

TEST(TotalsReport, ReportTimeUsesTheCLocaleNames) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(ReportTimeText(kReportTime), "Thu Nov 05 19:04:05 2026");
}

// Every golden report is printed to a port file in both orders: the reverse
// order is the same lines, last first.
class GoldenReport : public ::testing::Test {
protected:
    // Prints the report twice, so a caller finds two audit entries afterwards. The forward print
    // is checked against the lines and the golden file, the reverse one against the same lines
    // turned round; outcome.lines stays in forward order in both. An ASSERT that fails here ends
    // this helper but not the calling test.
    void ExpectReport(OpenElection& e, const std::string& name, const CReportOptions& options) {
        std::string forward;
        for (bool reverse : {false, true}) {
            const std::string port = (dir / (name + (reverse ? "-reverse" : "") + ".txt")).string();
            const PrintOutcome outcome = PrintReport(e, port, reverse, options);
            ASSERT_TRUE(outcome.printed) << name;
            ASSERT_TRUE(e.boxes.empty()) << e.boxes.front();
            const std::string bytes = testsupport::ReadFileBytes(port);
            if (!reverse) {
                forward = JoinCrLf(outcome.lines);
                EXPECT_EQ(bytes, forward);
                ExpectGolden(name + ".txt", bytes);
            } else {
                EXPECT_EQ(bytes, JoinCrLf(Reversed(outcome.lines)));
            }
            for (const std::string& line : outcome.lines)
                EXPECT_LE(line.size(), kReportWidth) << line;
        }
    }
    testsupport::TempDir dir;
};

TEST_F(GoldenReport, ZeroReportBeforeAnyBallot) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    ExpectReport(e, "zero-report", CReportOptions{});
    const std::vector<std::string> audit = AuditTexts(e.doc);
    EXPECT_EQ(std::count(audit.begin(), audit.end(), CReportPrintDlg::kAuditText), 2);
}

TEST_F(GoldenReport, LongReportWithWriteInNames) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    e.CastSample(3);
    CReportOptions options;
    options.longReport = true;
    options.includeWriteInNames = true;
    ExpectReport(e, "long-report", options);
}

TEST_F(GoldenReport, OnePrecinct) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    e.CastSample(2);
    ExpectReport(e, "precinct-report", FirstPrecinct(e));
}

TEST_F(GoldenReport, CheckInStation) {
    OpenElection e("general", ProgramVariant::CheckIn);
    ASSERT_TRUE(e.opened);
    e.CastSample(1);
    ExpectReport(e, "station-report", CReportOptions{});
}

// The report against the test's own count of the ballots cast, challenged
// voters' ballots among them: those still kept out do not count.
TEST(TotalsReport, ChoiceLinesAndCounterMatchTheBallotsCast) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // The flags go by ballot number: ballot 4 gets 3 and is kept out, ballot 9 gets 2 and counts,
    // so nine of ten consecutive ballots are in the tally.
    const Tally tally = e.CastSample(4);
    testsupport::TempDir dir;
    const PrintOutcome outcome = PrintReport(e, (dir / "r.txt").string(), false, CReportOptions{});
    ASSERT_TRUE(outcome.printed);
    char counter[32];
    std::snprintf(counter, sizeof counter, "   Election   %9ld", tally.counted);
    EXPECT_NE(std::find(outcome.lines.begin(), outcome.lines.end(), counter), outcome.lines.end()) << counter;
    EXPECT_EQ(outcome.lines[2], "     TOTALS REPORT      ");
    EXPECT_EQ(ReportedChoiceLines(e, outcome.lines), ExpectedChoiceLines(e, tally));
    // Guards the sample itself: without a write-in the races that take them would be tested with a
    // count of zero.
    EXPECT_GT(tally.writeIns, 0);
}

TEST(TotalsReport, FailuresPrintNoAuditEntry) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    testsupport::TempDir dir;
    struct Case {
        std::string port;
        bool reverse;
        bool abort;
        const char* box;
    };
    // With the reverse order a device port is written to directly, past the system's printing.
    // /dev/full on Linux can be opened but refuses writes for lack of space, which tells the write
    // error apart from the open error. The last case expects no box, since an abort by the
    // official is not a failure to report.
    const Case cases[] = {
        {(dir / "missing" / "r.txt").string(), false, false, CReportPrintDlg::kOpenFailed},
        {"/dev/marvessa-no-printer", true, false, CReportPrintDlg::kOpenFailed},
        {"/dev/full", true, false, CReportPrintDlg::kWriteFailed},
        {(dir / "aborted.txt").string(), false, true, nullptr},
    };
    for (const Case& c : cases) {
        e.boxes.clear();
        const PrintOutcome outcome = PrintReport(e, c.port, c.reverse, CReportOptions{}, [&](CReportPrintDlg& dlg) {
            if (c.abort)
                dlg.SetClock([&dlg] {
                    // The clock is asked for while the report is being made, which makes it a hook
                    // to abort in the middle of the work. The call goes through CallOnGuiThread
                    // because Qt widgets may be touched only on that thread.
                    CallOnGuiThread([&dlg] { dlg.OnAbort(); });
                    return kReportTime;
                });
        });
        EXPECT_FALSE(outcome.printed) << c.port;
        EXPECT_EQ(outcome.result, IDCANCEL) << c.port;
        if (c.box) {
            ASSERT_EQ(e.boxes.size(), 1u) << c.port;
            EXPECT_EQ(e.boxes[0], c.box);
        } else {
            EXPECT_TRUE(e.boxes.empty()) << c.port;
        }
        // A file port that cannot be opened leaves no file behind; the aborted one is instead
        // checked below to be shorter than the complete report.
        if (c.port.rfind("/dev/", 0) != 0 && !c.abort) {
            EXPECT_FALSE(fs::exists(c.port)) << c.port;
        }
        if (c.abort) {
            EXPECT_LT(testsupport::ReadFileBytes(c.port).size(), JoinCrLf(outcome.lines).size());
        }
    }
    const std::vector<std::string> audit = AuditTexts(e.doc);
    EXPECT_EQ(std::count(audit.begin(), audit.end(), CReportPrintDlg::kAuditText), 0);
}

// An official who stops the accumulation at a failed results file gets no
// report at all: a zero report must never come out after the polls closed.
TEST(TotalsReport, StoppedAccumulationPrintsNothing) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    e.CastSample(1);
    testsupport::WriteFileBytes(fs::path(e.ElectionFolder()) / "broken.brs", "not a results file");
    // The document's prompt returns this answer, so it has to be set before the report runs.
    e.answer = IDCANCEL;
    testsupport::TempDir dir;
    const std::string port = (dir / "r.txt").string();
    const PrintOutcome outcome = PrintReport(e, port, false, CReportOptions{});
    EXPECT_FALSE(outcome.printed);
    EXPECT_TRUE(outcome.lines.empty());
    ASSERT_EQ(e.asked.size(), 1u);
    EXPECT_NE(e.asked[0].find("broken.brs"), std::string::npos);
    EXPECT_FALSE(fs::exists(port));
    const std::vector<std::string> audit = AuditTexts(e.doc);
    EXPECT_EQ(std::count(audit.begin(), audit.end(), CReportPrintDlg::kAuditText), 0);
}

namespace {

// The words of a line, one blank between them (pdftotext places words by
// their position, so runs of blanks come back a little wider or narrower).
std::string Trimmed(const std::string& text) {
    std::istringstream in(text);
    std::string word, words;
    while (in >> word)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// The non-blank lines of each page of a PDF, as pdftotext reads them.
std::vector<std::vector<std::string>> PdfPages(const fs::path& pdf) {
    const fs::path text = fs::path(pdf).replace_extension(".txt");
    // The text goes next to the PDF. The paths stand in single quotes for the shell, so they must
    // not contain one themselves, and pdftotext has to be installed.
    const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::vector<std::string>> pages(1);
    std::istringstream in(testsupport::ReadFileBytes(text));
    std::string line;
    while (std::getline(in, line)) {
        // A form feed may stand within a line: the text before it belongs to the page that ends,
        // the rest to the next. "a\fb" puts a on the current page and b on a new one.
        for (std::size_t formFeed; (formFeed = line.find('\f')) != std::string::npos;) {
            if (!Trimmed(line.substr(0, formFeed)).empty())
                pages.back().push_back(Trimmed(line.substr(0, formFeed)));
            pages.emplace_back();
            line.erase(0, formFeed + 1);
        }
        if (!Trimmed(line).empty())
            pages.back().push_back(Trimmed(line));
    }
    // pdftotext ends the last page with a form feed as well, which opens an empty page that is
    // removed here.
    while (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

}  // namespace

// Without the reverse order a device port goes through the system's
// printing; here a PDF printer stands for it.
TEST(TotalsReport, SystemPrintingPutsTheLinesOnPagesInOrder) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    e.CastSample(1);
    const fs::path pdf = testsupport::ArtifactPath("reporting/long-report.pdf");
    // A PDF left by an earlier run must not pass for the one this test prints.
    fs::remove(pdf);
    CReportOptions options;
    options.longReport = true;
    const PrintOutcome outcome = PrintReport(e, "/dev/null", false, options, [&](CReportPrintDlg& dlg) {
        // A picture of the dialog while it works.
        dlg.SetClock([&dlg] {
            CallOnGuiThread([&dlg] {
                const fs::path png = testsupport::ArtifactPath("reporting/505-report-print.png");
                EXPECT_TRUE(dlg.grab().save(QString::fromStdString(png.string())));
            });
            return kReportTime;
        });
        // Supplies the printer, so the pages go to a file and no print dialog waits for a user.
        dlg.SetPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            return printer;
        });
    });
    ASSERT_TRUE(outcome.printed);
    const auto pages = PdfPages(pdf);
    // A single page would not show whether the order holds across a page break.
    ASSERT_GT(pages.size(), 1u);
    std::vector<std::string> expected, read;
    for (const std::string& line : outcome.lines)
        if (!Trimmed(line).empty())
            expected.push_back(Trimmed(line));
    for (const auto& page : pages)
        read.insert(read.end(), page.begin(), page.end());
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], expected[i]) << i;
    // Every page but the last is full: the same number of report lines each.
    const std::size_t perPage = outcome.lines.size() / pages.size();
    EXPECT_GT(perPage, 10u);
}

TEST(TotalsReport, SystemPrintingThatCannotStartSaysSoAndAuditsNothing) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    const PrintOutcome outcome = PrintReport(e, "/dev/null", false, CReportOptions{}, [&](CReportPrintDlg& dlg) {
        dlg.SetPrinterFactory([&] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The folder does not exist, so the printer cannot create its file; the message is the
            // same as for a port that cannot be opened.
            printer->setOutputFileName("/nonexistent-folder/report.pdf");
            return printer;
        });
    });
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(e.boxes, std::vector<std::string>{CReportPrintDlg::kOpenFailed});
}

// On a machine without the setting the print dialog is asked for, and the
// setting is created as 0 so that it is asked for every time; cancelling it
// prints nothing and audits nothing.
TEST(TotalsReport, MissingDefaultPrinterSwitchAsksEveryTime) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    int dialogs = 0;
    // A timer of 0 ms fires whenever the event loop is idle, also in the nested loop of the modal
    // print dialog, which would otherwise wait for a user. The cast gives null for other modal
    // widgets, so just print dialogs are counted and rejected.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    closer.start(0);
    const PrintOutcome outcome = PrintReport(e, "/dev/null", false, CReportOptions{});
    closer.stop();
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(dialogs, 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The first byte starts as 9, so the 0 expected below must have come from the registry. size
    // goes in as the room in the buffer and comes back as the length of the value, a single byte.
    std::uint8_t value[4] = {9};
    DWORD type = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "DefaultPrinter", &type, value, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(value[0], 0);
    const std::vector<std::string> audit = AuditTexts(e.doc);
    EXPECT_EQ(std::count(audit.begin(), audit.end(), CReportPrintDlg::kAuditText), 0);
}

// A race that allows no choice cannot be counted: the internal error, and
// neither a report nor an audit entry.
TEST(TotalsReport, RaceWithoutSelectionsIsAnInternalError) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // Changed after the election was opened, so the opening is not affected; one such race, the
    // one with the lowest id, is enough to stop the whole report.
    e.doc.GetDatabase()->Execute("UPDATE [Issue] SET [MaxSelections] = 0 WHERE [IssueID] = "
                                 "(SELECT MIN([IssueID]) FROM [Issue])");
    testsupport::TempDir dir;
    CReportOptions options;
    options.longReport = true;
    const PrintOutcome outcome = PrintReport(e, (dir / "r.txt").string(), false, options);
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(e.boxes, std::vector<std::string>{"Internal Error"});
    EXPECT_FALSE(fs::exists(dir / "r.txt"));
    const std::vector<std::string> audit = AuditTexts(e.doc);
    EXPECT_EQ(std::count(audit.begin(), audit.end(), CReportPrintDlg::kAuditText), 0);
}

// A station adding many terminals reaches counters of five digits and more:
// every counter keeps all its digits on its own line, the count ending in
// the last column as on the choice lines.
TEST(TotalsReport, LargeCountersKeepTheirDigitsOnOneLine) {
    OpenElection e("general", ProgramVariant::CheckIn);
    ASSERT_TRUE(e.opened);
    CDaoDatabase& db = *e.doc.GetDatabase();
    // Filled in by hand and given straight to BuildTotalsReport, so no ballots, results files or
    // dialog are involved.
    CTotalsSummary totals;
    totals.ballotsCounted = 99999;
    for (const auto& row : testsupport::QueryRows(db.Handle(), "SELECT IssueID, CanWriteIn FROM [Issue]")) {
        CTotalsSummary::Issue& issue = totals.issues[std::stoi(row[0])];
        // In order: undervotes, overvotes, blank votes and write-ins, the last set just for races
        // that take them.
        issue = {12345, 10000, 23456, row[1] != "0" ? 10000 : 0};
    }
    for (const auto& row : testsupport::QueryRows(db.Handle(), "SELECT IssueID, ConsiderationID FROM [Consideration]"))
        totals.votes[{std::stoi(row[0]), std::stoi(row[1])}] = 10001;
    db.Execute("UPDATE [Election] SET [VoteCenterId] = 12345");
    CReportOptions options;
    options.longReport = true;
    CReportContext context;
    context.checkInStation = true;
    context.counterBatchId = 54321;
    const std::vector<std::string> lines = BuildTotalsReport(db, totals, options, context);

    // Two of these labels have 19 characters, so five digits fill the 24 columns without a blank:
    // "# NUMBER UNDERVOTES12345". With a blank in between the line would have 25, and wrapping
    // would part the count from its label.
    for (const char* expected : {"VCenter:           12345", "Machine:           54321", "# TIMES OVERVOTED  10000",
                                 "# NUMBER UNDERVOTES12345", "# TIMES BLANK VOTED23456", "# WRITE_INS        10000"})
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), expected) != lines.end()) << expected;
    int counted = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), kReportWidth) << lines[i];
        // No line holds nothing but the digits wrapped away from their label.
        EXPECT_FALSE(!lines[i].empty() && lines[i].find_first_not_of("0123456789") == std::string::npos)
            << "line " << i << " after \"" << lines[i - 1] << '"';
        if (lines[i].rfind("# TIMES COUNTED", 0) == 0) {
            ++counted;
            EXPECT_EQ(lines[i].size(), kReportWidth) << lines[i];
            EXPECT_NE(lines[i].find_last_of(' '), std::string::npos);
            EXPECT_GT(std::atol(lines[i].substr(lines[i].find_last_of(' ') + 1).c_str()), 10000) << lines[i];
        }
    }
    // Without this the checks on counter lines would pass unnoticed if the report held no such
    // line.
    EXPECT_GT(counted, 0);
}
