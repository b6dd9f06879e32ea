/*
 * Runs the voting terminal inside the test for an election day, with a simulated card reader, a
 * file as printer and a clock moved by hand. The constructor lays out folders, medium and
 * settings, and Start creates the program; OpenPolls comes next, then the Vote and GivesBack
 * calls, then ClosePolls. The terminal notices a card in an idle turn, which the scene makes
 * itself by calling OnIdle after putting the card in. The steps share the program, the reader and
 * the clock, and m_stuck records that a voter ended on a screen the day cannot go on from.
 */
#include "TerminalScene.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <sstream>

#include "AudioVoter.h"
#include "DownloadWriter.h"
#include "ScreenVoter.h"
#include "Speech.h"
#include "TouchScreen.h"
#include "Waiting.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/RegistryKey.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/ReportingDlg.h"
#include "tests/election/QueryRows.h"
#include "terminal/AdminView.h"
#include "terminal/AudiraDlg.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"
#include "terminal/pin/AdminPinDlg.h"

namespace fs = std::filesystem;

namespace day {

namespace {

const char kAdminPin[] = "1234";
constexpr int kLoadMs = 60000;  // Build Election under the sanitizers

readersim::CardRecordValues AdministratorCard() {
    readersim::CardRecordValues record;
    record.type = 0x04;
    record.id = "ADMIN1";
    record.pin = kAdminPin;
    return record;
}

// A settings key, made when missing.
void CreateKey(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

TerminalScene::TerminalScene(const SampleElection& election, ModalScript& script, const fs::path& medium)
    : m_script(script), m_election(election), m_medium(medium) {
    WriteSettings(election);
}

TerminalScene::~TerminalScene() {
    // m_app is empty if Start was not called, but it is set even when InitInstance failed, so
    // ExitInstance runs in that case too.
    if (m_app) {
        m_app->ExitInstance();
        m_app.reset();
    }
    // Objects handed to deleteLater are destroyed now, while the settings root, disk folder and
    // reader still exist; the members go after this body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TerminalScene::WriteSettings(const SampleElection& election) {
    for (const char* folder : {"system", "main", "work"})
        fs::create_directories(Folder(folder));
    // fs::copy_file throws if the target exists. The disk folder belongs to this scene alone, so
    // the copies start from empty folders.
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system" / name, Folder("system") / name);
    fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "castwell" / "hand.bmp", Folder("work") / "hand.bmp");
    std::ostringstream notes;
    electiongen::ClipMaker tones(false, notes);
    electiongen::WritePromptFiles(Folder("main").string() + "/", "en", tones);

    fs::create_directories(m_medium);
    electiongen::WriteDownloadFile((m_medium / "election.dld").string(), election.Model(), 3);
    testsupport::WriteFileBytes(m_medium / "label.txt", election.Model().header.voteCenterLabel + "\n");

    const std::string product = CCastwellApp::kProductKey;
    // RegCreateKeyEx makes missing parent keys as well, so this one call provides both the product
    // key and the terminal's subkey.
    CreateKey(product + "\\" + CCastwellApp::kTerminalSubKey);
    CRegistryKey settings(HKEY_LOCAL_MACHINE, product);
    settings.SetString("SysDir", Folder("system").string());
    settings.SetString("MainDir", Folder("main").string());
    settings.SetString("DefDir", m_medium.string());
    settings.SetString("CardComPort", "COM1");
    settings.SetString("COM1", m_reader.DevicePath());
    settings.SetString("PrinterComPort", Folder("terminal.prn").string());
    settings.SetDWORD("PrintReverse", 0);
    settings.SetDWORD("MediaIsPlainFolder", 1);
    settings.SetDWORD("ReaderTimePercent", 5);
    settings.SetDWORD("Shutdown", 0);
    CRegistryKey(HKEY_LOCAL_MACHINE, product + "\\" + CCastwellApp::kTerminalSubKey).SetDWORD("ProtCounter", 0);
}

bool TerminalScene::Start() {
    m_app = std::make_unique<CCastwellApp>();
    // Folder, clock and runners are set before InitInstance so that the program starts with them.
    // The lambdas that capture this need the scene to stay where it is for as long as m_app lives.
    m_app->SetWorkingFolder(Folder("work").string());
    m_app->SetClock([this] { return m_now; });
    m_app->SetShutdownRunner([] {
        ADD_FAILURE() << "the terminal asked to shut the machine down";
        return 0;
    });
    m_app->SetProgramExit([] { ADD_FAILURE() << "the terminal ended"; });
    m_app->SetAudioBallotRunner([this](CElectionDoc* document) {
        CAudiraDlg dialog(document, nullptr, m_speaker);
        dialog.DoModal();
    });
    if (!m_app->InitInstance(false))
        return false;
    m_app->GetIdleDriver()->Stop();  // the test runs the idle turns
    m_app->GetMainFrame()->setGeometry(0, 0, 1024, 768);
    return true;
}

void TerminalScene::PresentAdministratorCard() {
    m_reader.With([](readersim::ReaderModel& m) {
        m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, AdministratorCard()));
    });
    // Queued before the idle turn, because that turn finds the card and asks for the PIN before it
    // returns.
    m_script.Then<CAdminPinDlg>([](CAdminPinDlg& pin) {
        TypeOnKeyGrid(pin, *pin.GetKeyGrid(), kAdminPin);
        TouchControl(GetDlgItem(&pin, IDOK));
    });
    m_script.Run([&] { m_app->OnIdle(0); });
    ASSERT_EQ(m_app->GetViewState(), CCastwellApp::kAdministrator) << m_app->GetLastError();
}

void TerminalScene::TouchAdminCommand(int id) {
    auto* screen = dynamic_cast<CAdminView*>(m_app->GetMainFrame()->GetActiveView());
    ASSERT_NE(screen, nullptr) << "the administrator screen is not shown";
    TouchControl(GetDlgItem(screen, id));
}

void TerminalScene::OpenPolls() {
    CElectionDoc& document = *m_app->GetDocument();
    PresentAdministratorCard();
    // The election loads while events are processed, so they are pumped until the document is
    // open, for at most kLoadMs.
    ASSERT_TRUE(ProcessEventsUntil([&] { return document.IsElectionOpen(); }, kLoadMs))
        << "the election was not loaded from the medium: " << m_app->GetLastError();
    // The status goes from 4 to 5 with Set For Election; ClosePolls later expects 6 after End
    // Counting.
    ASSERT_EQ(document.GetPollStatus(), 4);
    TouchAdminCommand(CAdminView::IDC_SET_FOR_ELECTION);
    ASSERT_EQ(document.GetPollStatus(), 5);
    TouchAdminCommand(CAdminView::IDC_EXIT_ADMIN);
    ASSERT_EQ(m_app->GetViewState(), CCastwellApp::kClosed) << m_app->GetLastError();

    // Exit Admin left the terminal in kClosed, so the card is presented a second time. Now that
    // the election is set, this opens the polls, and the card must be out of the reader before a
    // voter brings one.
    PresentAdministratorCard();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_app->GetViewState() == CCastwellApp::kPollsOpen; }, kLoadMs))
        << "a counting election does not open the polls: " << m_app->GetLastError();
    EXPECT_FALSE(m_reader.With([](readersim::ReaderModel& m) { return m.cardPresent; }));
}

readersim::SimCard TerminalScene::Vote(const readersim::SimCard& card, const Voter& voter) {
    ScreenVoter screen(*m_app, m_script, m_election, voter);
    if (!ReachBallot(card, voter, screen))
        return {};
    // An audio voter has already finished inside ReachBallot, where the keypad handler ran, so
    // just the ballot id is left to check. A screen voter still has the instructions ahead. Any
    // other state falls through to the kExit check below.
    if (voter.entry.audio) {
        EXPECT_EQ(m_app->GetBallotId(), voter.ballot) << voter.who;
    } else if (m_app->GetViewState() == CCastwellApp::kInstructions) {
        screen.Vote();
        // A maximum over the day's voters: deepest pages of 1, 3 and 2 leave 3.
        m_deepestPage = std::max(m_deepestPage, screen.DeepestPage());
    }
    EXPECT_EQ(m_app->GetViewState(), CCastwellApp::kExit) << voter.who << ": the ballot was not cast";
    const readersim::SimCard out = TakeCardOut();
    LeaveExitScreen();
    return out;
}

bool TerminalScene::ReachBallot(const readersim::SimCard& card, const Voter& voter, ScreenVoter& screen) {
    m_reader.With([&](readersim::ReaderModel& m) { m.Insert(card); });
    // The audio ballot opens from the card rules or the language screen's Start.
    if (voter.entry.audio)
        m_script.Then<CAudiraDlg>([&](CAudiraDlg& dialog) { VoteByKeypad(dialog, *m_speaker, voter.keys); });
    m_script.Run([&] {
        m_app->OnIdle(0);
        if (m_app->GetViewState() == CCastwellApp::kLanguageChoice)
            screen.ChooseLanguage();
    });
    if (::testing::Test::HasFatalFailure())
        return false;
    const int reached = m_app->GetViewState();
    EXPECT_NE(reached, CCastwellApp::kPollsOpen) << voter.who << ": the card was given back without a ballot";
    if (reached == CCastwellApp::kError) {
        ADD_FAILURE() << voter.who << ": the terminal shows its error screen: " << m_app->GetLastError();
        // ADD_FAILURE is not fatal, so m_stuck carries the result to the return below. It is not
        // reset, so later calls return false as well.
        m_stuck = true;
    } else if (reached == CCastwellApp::kPartyChoice) {
        ADD_FAILURE() << voter.who << ": the ballot holds the party choice, yet the terminal asks for a party";
        m_stuck = true;
    }
    return !m_stuck;
}

readersim::SimCard TerminalScene::TakeCardOut() {
    return m_reader.With([](readersim::ReaderModel& m) {
        EXPECT_FALSE(m.cardPresent) << "the card was not ejected";
        // Cleared even if the terminal kept the card, so that the next one finds an empty reader.
        m.cardPresent = false;
        return m.card;
    });
}

void TerminalScene::LeaveExitScreen() {
    if (m_app->GetViewState() != CCastwellApp::kExit)
        return;
    // Moving the clock by the full display time replaces real waiting; the idle turn then sees the
    // time as over and goes back to kPollsOpen.
    m_now += CCastwellApp::kExitScreenTime;
    m_app->OnIdle(0);
    EXPECT_EQ(m_app->GetViewState(), CCastwellApp::kPollsOpen) << m_app->GetLastError();
}

bool TerminalScene::GivesBack(const readersim::SimCard& card) {
    m_reader.With([&](readersim::ReaderModel& m) { m.Insert(card); });
    m_app->OnIdle(0);
    // Both parts are needed: the state alone would also fit a terminal that has not reacted yet,
    // with the card still in the reader.
    return m_app->GetViewState() == CCastwellApp::kPollsOpen &&
           !m_reader.With([](readersim::ReaderModel& m) { return m.cardPresent; });
}

PrintedReport TerminalScene::ClosePolls() {
    PresentAdministratorCard();
    // The administrator screen has to be active from here on, as its controls are looked up next.
    if (::testing::Test::HasFatalFailure())
        return {};
    auto* screen = dynamic_cast<CAdminView*>(m_app->GetMainFrame()->GetActiveView());
    EXPECT_TRUE(ProcessEventsUntil([&] { return GetDlgItem(screen, CAdminView::IDC_END_COUNTING)->isVisible(); }));
    TouchAdminCommand(CAdminView::IDC_END_COUNTING);
    EXPECT_EQ(m_app->GetDocument()->GetPollStatus(), 6);
    m_script.Then<CReportingDlg>([](CReportingDlg& reporting) {
        TouchControl(GetDlgItem(&reporting, CReportingDlg::IDC_LONG_REPORT));
        TouchControl(GetDlgItem(&reporting, CReportingDlg::IDC_WRITE_IN_NAMES));
        TouchControl(GetDlgItem(&reporting, CReportingDlg::IDC_PRINT_TOTALS));  // runs to its end
        TouchControl(GetDlgItem(&reporting, IDOK));
    });
    m_script.Run([&] { TouchAdminCommand(CAdminView::IDC_REPORTING); });
    TouchAdminCommand(CAdminView::IDC_EXIT_ADMIN);
    EXPECT_EQ(m_app->GetViewState(), CCastwellApp::kClosed) << m_app->GetLastError();
    return PrintedReport::Read(Folder("terminal.prn"));
}

DayCount::Tables TerminalScene::Tables() const {
    DayCount::Tables tables;
    sqlite3* db = nullptr;
    const fs::path database = Folder("main") / "Castwell" / "election.mdb";
    // Opened read-only so that reading the totals cannot alter them. SQLite usually hands back a
    // handle even when opening fails, hence the close on the error path.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << database;
        sqlite3_close(db);
        return tables;
    }
    auto number = [](const std::string& text) { return std::stoi(text); };
    // Zero counts are left out, so a zero row and a missing row give the same result. Five columns
    // form the key and the sixth is the count: 1, 2, 0, 7, 3, 25 becomes votes[{1, 2, 0, 7, 3}] =
    // 25.
    for (const auto& r : testsupport::QueryRows(db, "SELECT Level1ID, Level2ID, Level3ID, IssueID, ConsiderationID, "
                                                    "[Total Votes] FROM [Total Votes] WHERE [Total Votes] <> 0"))
        tables.votes[{number(r[0]), number(r[1]), number(r[2]), number(r[3]), number(r[4])}] = number(r[5]);
    // A row is kept if at least one of its three counts is nonzero: 0, 2, 0 stays and 0, 0, 0 is
    // dropped.
    for (const auto& r : testsupport::QueryRows(
             db, "SELECT Level1ID, Level2ID, Level3ID, IssueID, [Total Undervotes], [Total Overvotes], "
                 "[Total Blankvotes] FROM [Total Undervotes] WHERE [Total Undervotes] <> 0 OR [Total Overvotes] <> 0 "
                 "OR [Total Blankvotes] <> 0"))
        tables.undervotes[{number(r[0]), number(r[1]), number(r[2]), number(r[3])}] = {number(r[4]), number(r[5]),
                                                                                      number(r[6])};
    for (const auto& r : testsupport::QueryRows(db, "SELECT BallotID, Level1ID, Level2ID, Level3ID, BallotsCast "
                                                    "FROM [Ballots Cast] WHERE BallotsCast <> 0"))
        tables.ballotsCast[{number(r[0]), number(r[1]), number(r[2]), number(r[3])}] = number(r[4]);
    // There is no count to filter on here: the text itself is part of the entry, next to the five
    // ids.
    for (const auto& r : testsupport::QueryRows(db, "SELECT BallotID, IssueID, Level1ID, Level2ID, Level3ID, "
                                                    "WriteInText FROM WriteIn"))
        tables.writeIns.insert({number(r[0]), number(r[1]), number(r[2]), number(r[3]), number(r[4]), r[5]});
    sqlite3_close(db);
    return tables;
}

}  // namespace day
