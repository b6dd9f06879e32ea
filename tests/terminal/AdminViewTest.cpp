// The administrator screen on generated elections with a plain-folder medium
// and the scripted card reader: which commands it shows, loading the election
// from the medium, a whole day of commands with its audit log, Audira, Delete
// Election, the election's display texts and their drawing failure, and
// pictures of the screen.

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <tuple>

#include "Description.h"
#include "DownloadWriter.h"
#include "ReaderSimulator.h"
#include "SimCard.h"
#include "TerminalFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "election/AuditFile.h"
#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/FileUtils.h"
#include "terminal/AdminView.h"
#include "terminal/BallotView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

using A = CAdminView;

class AdminViewTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        InstallSystemFiles();
        SetDword(kProductKey, "MediaIsPlainFolder", 1);
        SetDword(kProductKey, "Shutdown", 0);
        // The election download: a generated download file written onto the medium.
        CAdminView::DialogRunners().downloadElection = [this](CElectionDoc& doc) {
            ++downloads;
            WriteDownload(doc.GetMediaFolder() + "election.dld", downloadSample);
            return downloadResult;
        };
    }
    void TearDown() override {
        CAdminView::ResetDialogRunners();
        TerminalTest::TearDown();
    }

    // A download as the host leaves it on the medium: the download file and the label file.
    static void WriteDownload(const std::string& path, const std::string& sample) {
        electiongen::WriteDownloadFile(
            path, electiongen::LoadDescription(testsupport::SourcePath("tools/elections/" + sample).string()), 3);
        testsupport::WriteFileBytes(fs::path(path).parent_path() / "label.txt", sample + "\n");
    }
    // An empty medium and no election folder.
    void FreshMedium() {
        fs::remove_all(work / "media");
        fs::remove_all(work / "main");
        fs::create_directories(work / "media");
    }
    void PutDownloadOnMedium(const std::string& sample = "minimal.json") {
        WriteDownload((work / "media" / "election.dld").string(), sample);
    }

    // Runs the posted calls (command 109 among them) until none is left.
    static void Pump() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // The administrator screen, entered as a confirmed PIN does, its load run.
    CAdminView* EnterAdmin() {
        app->SetViewState(CCastwellApp::kAdministrator);
        Pump();
        return View();
    }
    CAdminView* View() const { return dynamic_cast<CAdminView*>(app->GetMainFrame()->GetActiveView()); }
    CElectionDoc& Doc() const { return *app->GetDocument(); }

    // A voter's card in the reader: the scripted one, or the simulator's.
    void InsertVoterCard(readersim::PtyReader* sim) {
        if (sim) {
            sim->With([](readersim::ReaderModel& m) {
                readersim::CardRecordValues record;
                record.type = 0x01;
                record.id = "000000000042";
                record.pin = "9264";
                record.level1 = 1;
                record.level2 = 101;
                m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, record));
            });
        } else {
            reader.card = ScriptedCard{true, 0x01, "000000000042", "9264", 0, -1, 1, 101, -1, {}};
        }
    }

    // Voters cast n ballots on the voter's screens: the card read, Start,
    // the mayor's first choice, Next from the last page, Record; the exit
    // screen's time passes and the polls-open screen follows.
    void CastBallots(int n, readersim::PtyReader* sim) {
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("voter " + std::to_string(i + 1));
            ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
            InsertVoterCard(sim);
            app->OnIdle(0);
            ASSERT_TRUE(VoteForTheMayor(TouchRecord)) << app->GetLastError();
            ASSERT_EQ(app->GetViewState(), CCastwellApp::kExit) << app->GetLastError();
            now += CCastwellApp::kExitScreenTime;
            app->OnIdle(0);
        }
    }


    // The ballots stored in the election folder's copy of the results file.
    int StoredBallots() {
        CElectionHeader header;
        EXPECT_TRUE(Doc().ReadElectionHeader(header));
        CBallotResultsFile file(header, Doc().GetElectionFolder(), "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        return file.GetHeader().recordCount;
    }

    // The texts of the audit log's entries in one copy, without their times.
    std::vector<std::string> AuditTexts(int copy) {
        CElectionHeader header;
        EXPECT_TRUE(Doc().ReadElectionHeader(header));
        CAuditFile file(header, Doc().GetElectionFolder(), Doc().GetMediaFolder());
        file.Open(CRedundantRecordFile::modeOpenExisting);
        CElectionHeader stored;
        file.ReadHeader(stored, copy);
        std::vector<std::string> texts;
        for (int n = 1; n <= stored.recordCount; ++n) {
            std::string entry;
            file.GetEntry(n, entry, copy);
            const std::size_t dash = entry.find(" - ");
            texts.push_back(dash == std::string::npos ? entry : entry.substr(dash + 3));
        }
        return texts;
    }

    void SavePicture(const std::string& name) {
        fs::create_directories(testsupport::ArtifactPath("terminal"));
        EXPECT_TRUE(View()->grab().save(
            QString::fromStdString(testsupport::ArtifactPath("terminal/" + name).string())));
    }

    int downloads = 0;
    int downloadResult = 1;
    std::string downloadSample = "minimal.json";
};

std::set<int> Shown(const CAdminView& view) {
    const std::vector<int> ids = view.VisibleCommands();
    return std::set<int>(ids.begin(), ids.end());
}

}  // namespace

TEST_F(AdminViewTest, CommandsShownByPollStatusSupervisorModePrinterAndAuditLog) {
    const std::set<int> always = {A::IDC_EXIT_ADMIN, A::IDC_SHUTDOWN, A::IDC_SUPERVISOR, A::IDC_AUDIRA};
    // Without the printer port and the audit log; Reporting and Audit join
    // where marked.
    struct Row {
        int status;
        bool supervisor;
        std::set<int> more;
        bool reporting, audit;
    };
    const Row rows[] = {
        {1, false, {}, false, false},
        {1, true, {A::IDC_RESET, A::IDC_DELETE_ELECTION, A::IDC_VIEW_BALLOT_RESULT}, false, true},
        {4, false,
         {A::IDC_TEST_COUNT, A::IDC_READINESS_TESTING, A::IDC_TRANSFER_RESULTS, A::IDC_CLEAR_TOTALS,
          A::IDC_SET_FOR_ELECTION},
         true, false},
        {4, true,
         {A::IDC_TEST_COUNT, A::IDC_READINESS_TESTING, A::IDC_TRANSFER_RESULTS, A::IDC_CLEAR_TOTALS,
          A::IDC_SET_FOR_ELECTION, A::IDC_DELETE_ELECTION, A::IDC_VIEW_BALLOT_RESULT},
         true, true},
        {5, false, {A::IDC_END_COUNTING}, false, false},
        {5, true, {A::IDC_END_COUNTING, A::IDC_RESET}, false, true},
        {6, false, {A::IDC_TRANSFER_RESULTS}, true, false},
        {6, true,
         {A::IDC_TRANSFER_RESULTS, A::IDC_RESUME_COUNTING, A::IDC_RESET, A::IDC_DELETE_ELECTION,
          A::IDC_VIEW_BALLOT_RESULT},
         true, true},
    };
    for (bool printer : {false, true}) {
        FreshMedium();
        PutDownloadOnMedium();
        SetString(kProductKey, "PrinterComPort", printer ? "/dev/null" : "");
        Started();
        CAdminView* view = EnterAdmin();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(Doc().GetPollStatus(), 4) << app->GetLastError();
        for (const Row& row : rows) {
            for (bool auditLog : {false, true}) {
                if (row.status == 1 && auditLog)
                    continue;  // no election, no log
                SCOPED_TRACE("status " + std::to_string(row.status) + (row.supervisor ? " supervisor" : "") +
                             (printer ? " printer" : "") + (auditLog ? " log" : ""));
                if (row.status == 1) {
                    Doc().CloseElection();
                } else {
                    if (!Doc().IsElectionOpen())
                        Doc().OpenExistingElection();
                    Doc().SetPollStatus(row.status);
                    if (auditLog && !Doc().GetAuditLog())
                        Doc().CreateAuditLog();
                    if (!auditLog)
                        Doc().FreeAuditLog();
                }
                if (view->IsSupervisorMode() != row.supervisor)
                    view->OnSupervisorFunctions();
                else
                    view->UpdateAdminScreen();
                std::set<int> expected = always;
                expected.insert(row.more.begin(), row.more.end());
                if (row.reporting && printer)
                    expected.insert(A::IDC_REPORTING);
                if (row.audit && auditLog)
                    expected.insert(A::IDC_AUDIT);
                EXPECT_EQ(Shown(*view), expected);
            }
        }
        Doc().CloseElection();
        view->UpdateAdminScreen();
        EXPECT_EQ(view->m_strStatus, "No Current Election");
        EXPECT_EQ(view->m_strVoteCenterId, "0");
        EXPECT_EQ(view->m_strUnit, "0");
        EXPECT_EQ(view->m_strDLVersion, "0");
        EXPECT_EQ(view->m_strPublicCount, "");
        EXPECT_EQ(view->m_strProtectedCount, "00000041");
    }
}

TEST_F(AdminViewTest, LoadingTheElectionFromTheMedium) {
    struct Case {
        const char* name;
        std::function<void()> medium;
        std::vector<int> answers;
        std::vector<std::string> notices;
        int downloads;
        int state;
        int pollStatus;
    };
    auto dldOnly = [this] { PutDownloadOnMedium(); };
    auto counting = [this] {
        // An election loaded once, set for the election and closed.
        PutDownloadOnMedium();
        Started();
        EnterAdmin();
        View()->OnSetForElection();
        Doc().CloseElection();
    };
    auto existing = [this] {
        PutDownloadOnMedium();
        Started();
        EnterAdmin();
        Doc().CloseElection();
    };
    const Case cases[] = {
        {"empty medium: a download, then the new election", [] {}, {IDNO}, {"Creating election database"},
         1, CCastwellApp::kAdministrator, 4},
        {"download file only", dldOnly, {}, {"Creating election database"}, 0, CCastwellApp::kAdministrator, 4},
        {"download and results files", existing, {}, {"Loading election"}, 0, CCastwellApp::kAdministrator, 4},
        {"an election counting opens the polls", counting, {}, {"Loading election", "Please remove administrator card"},
         0, CCastwellApp::kPollsOpen, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMedium();
        downloads = 0;
        c.medium();
        Started();
        questions.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        const int ejects = reader.Count("EjectCard");
        CAdminView* view = EnterAdmin();
        EXPECT_EQ(downloads, c.downloads);
        EXPECT_EQ(app->GetViewState(), c.state) << app->GetLastError();
        EXPECT_EQ(Doc().GetPollStatus(), c.pollStatus);
        ASSERT_TRUE(Doc().IsElectionOpen());
        EXPECT_EQ(app->GetLanguageId(), 1);
        if (c.state == CCastwellApp::kAdministrator) {
            ASSERT_EQ(view, View());
            EXPECT_EQ(view->Notices(), c.notices);
            EXPECT_EQ(view->m_strStatus, "Official Election in Progress");
            EXPECT_EQ(view->m_strPublicCount, "00000000");
            EXPECT_EQ(reader.Count("EjectCard"), ejects);
        } else {
            EXPECT_EQ(reader.Count("EjectCard"), ejects + 1);
            EXPECT_EQ(AuditTexts(CRedundantRecordFile::mainCopy).back(),
                      "Poll Opened with: Protected Count - 41, Public Count - 0");
        }
        Doc().CloseElection();
    }
}

// A protected count above 2^31 goes into the audit log and onto the screen
// as the unsigned number it is.
TEST_F(AdminViewTest, AProtectedCountAbove2To31IsAuditedUnsigned) {
    SetDword(kTerminalKey, "ProtCounter", 4294967295u);
    PutDownloadOnMedium();
    Started();
    CAdminView* view = EnterAdmin();
    ASSERT_TRUE(Doc().IsElectionOpen());
    EXPECT_EQ(view->m_strProtectedCount, "4294967295");
    view->OnSetForElection();
    EXPECT_EQ(AuditTexts(CRedundantRecordFile::mainCopy).back(),
              "Set for election with: Protected Count - 4294967295, Public Count - 0");
    Doc().CloseElection();
}

TEST_F(AdminViewTest, ACorruptDownloadLetsTheOfficialLeaveOrShutDown) {
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        testsupport::WriteFileBytes(work / "media" / "election.dld", "not a download file");
        Started();
        answers = {answer};
        questions.clear();
        boxes.clear();
        programExits = 0;
        const int ejects = reader.Count("EjectCard");
        EnterAdmin();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].rfind("Error opening the election:\n", 0), 0u) << questions[0];
        EXPECT_NE(questions[0].find("\n\nPress OK to exit or CANCEL to shutdown."), std::string::npos);
        EXPECT_FALSE(Doc().IsElectionOpen());
        EXPECT_EQ(reader.Count("EjectCard") - ejects, 1);
        EXPECT_EQ(app->GetViewState(), answer == IDOK ? CCastwellApp::kClosed : CCastwellApp::kAdministrator);
        EXPECT_EQ(programExits, answer == IDOK ? 0 : 1);
        EXPECT_TRUE(boxes.empty());                       // not the fatal path
        EXPECT_EQ(ErrorLog().find("Error opening"), std::string::npos);  // not logged
        EXPECT_FALSE(fs::exists(work / "media" / "election.brs"));
    }
}

// A download that is empty, cut short or damaged is named with words that say
// so, where the official sees the load fail: in the load's question when the
// header's reading already meets the fault (a small file is read ahead whole),
// in Build Election's box when the fault lies behind the header.
TEST_F(AdminViewTest, ADamagedDownloadIsNamedWhereTheLoadFails) {
    auto download = [](const char* sample) {
        return electiongen::EncodeDownload(
            electiongen::LoadDescription(testsupport::SourcePath(std::string("tools/elections/") + sample).string()), 3);
    };
    auto flipped = [](std::string bytes, std::size_t at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    const std::string small = electiongen::GzipCompress(download("minimal.json"));
    const std::string payload = download("general.json");  // its tables reach far beyond what the header's read takes in
    const std::string large = electiongen::GzipCompress(payload);

    const std::string file = work.folder() + "media/election.dld";
    const std::string empty = "The election download file " + file + " is empty";
    const std::string cutShort = "The election download file " + file + " is cut short";
    const std::string damaged = "The election download file " + file + " is damaged";
    auto atLoad = [](const std::string& words) {
        return std::vector<std::string>{"Error opening the election:\n" + words +
                                        "\n\nPress OK to exit or CANCEL to shutdown."};
    };
    auto atBuild = [](const std::string& words) {
        return std::vector<std::string>{"Error Building election: " + words, "Build Election Failed."};
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> questions, boxes;
    };
    const Case cases[] = {
        {"empty", "", atLoad(empty), {}},
        {"cut inside the gzip header", small.substr(0, 5), atLoad(cutShort), {}},
        {"cut inside the compressed data", small.substr(0, small.size() / 2), atLoad(cutShort), {}},
        {"cut inside the trailer", small.substr(0, small.size() - 3), atLoad(cutShort), {}},
        {"check value flipped", flipped(small, small.size() - 8), atLoad(damaged), {}},
        {"compressed byte flipped", flipped(small, small.size() / 2), atLoad(damaged), {}},
        {"large, cut inside the compressed data", large.substr(0, large.size() * 3 / 4),
         atLoad("Build Database Failed"), atBuild(cutShort)},
        {"large, check value flipped", flipped(large, large.size() - 8), atLoad("Build Database Failed"),
         atBuild(damaged)},
        {"large, compressed byte flipped", flipped(large, large.size() * 3 / 4), atLoad("Build Database Failed"),
         atBuild(damaged)},
        {"tables cut before compressing", electiongen::GzipCompress(payload.substr(0, payload.size() / 2)),
         atLoad("Build Database Failed"), atBuild(cutShort)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMedium();
        testsupport::WriteFileBytes(work / "media" / "label.txt", "TEST\n");
        testsupport::WriteFileBytes(file, c.bytes);
        Started();
        answers = {IDOK};
        questions.clear();
        boxes.clear();
        EnterAdmin();
        EXPECT_FALSE(Doc().IsElectionOpen());
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kClosed);
    }
}

TEST_F(AdminViewTest, DownloadAnotherLoadsTheLastMedium) {
    Started();
    // Yes, Yes, No to "Download another?", OK to each "All election data
    // will be lost" of the two media that already hold a download.
    answers = {IDYES, IDOK, IDYES, IDOK, IDNO};
    std::vector<std::string> samples = {"minimal.json", "minimal.json", "open-primary.json"};
    CAdminView::DialogRunners().downloadElection = [&](CElectionDoc& doc) {
        WriteDownload(doc.GetMediaFolder() + "election.dld", samples[static_cast<std::size_t>(downloads++)]);
        return 1;
    };
    EnterAdmin();
    EXPECT_EQ(downloads, 3);
    const std::string lost = "All election data will be lost on " + work.folder() + "media/.\nContinue?";
    const std::string another = "Download another?\nIf yes, please remove the diskette and insert a blank one.";
    EXPECT_EQ(questions, (std::vector<std::string>{another, lost, another, lost, another}));
    ASSERT_TRUE(Doc().IsElectionOpen());
    CElectionHeader last;
    ASSERT_TRUE(Doc().ReadElectionHeader(last));
    EXPECT_EQ(Doc().GetElectionHeader().ElectionID, last.ElectionID);
    EXPECT_NE(Doc().GetElectionHeader().ElectionID, 0);
    Doc().CloseElection();

    // Cancel at "All election data will be lost" or a failed download: no election.
    for (int failure : {0, 1}) {
        PutDownloadOnMedium();
        fs::remove(work / "media" / "election.dld");
        testsupport::WriteFileBytes(work / "media" / "other.txt", "x");
        Started();
        downloads = 0;
        answers = failure == 0 ? std::deque<int>{IDCANCEL} : std::deque<int>{IDOK};
        CAdminView::DialogRunners().downloadElection = [&](CElectionDoc&) {
            ++downloads;
            return 2;
        };
        CAdminView* view = EnterAdmin();
        EXPECT_EQ(downloads, failure);
        EXPECT_FALSE(Doc().IsElectionOpen());
        EXPECT_EQ(view->m_strStatus, "No Current Election");
        EXPECT_EQ(fs::exists(work / "media" / "other.txt"), failure == 0);
    }
}

// The day on the scripted reader and on the card library talking to the
// reader simulator: the administrator's card goes through the card rules and
// the PIN each time the screen is entered.
TEST_F(AdminViewTest, ADayAtThePollsLeavesItsAuditTrailInBothCopies) {
    for (bool simulator : {false, true}) {
        SCOPED_TRACE(simulator ? "reader simulator" : "scripted reader");
        FreshMedium();
        PutDownloadOnMedium();
        SetDword(kTerminalKey, "ProtCounter", 41);
        programExits = 0;
        std::unique_ptr<readersim::PtyReader> sim;
        if (simulator) {
            sim = std::make_unique<readersim::PtyReader>(readersim::Kind::BinaryMotor);
            SetString(kProductKey, "COM1", sim->DevicePath());
            SetDword(kProductKey, "ReaderTimePercent", 5);  // the serial line's waits, shortened
            SetCardCalls(nullptr);                           // the card library itself
        }
        auto cardIn = [&] {
            if (!sim)
                return reader.card.present;
            return sim->With([](readersim::ReaderModel& m) { return m.cardPresent; });
        };
        // The record type left on the last voter's card (0 once disabled).
        auto voterCardType = [&]() -> std::int32_t {
            if (!sim)
                return reader.card.type;
            return sim->With([](readersim::ReaderModel& m) {
                const std::size_t at = m.card.RecordAddress();
                return std::int32_t(m.card.memory[at] | m.card.memory[at + 1] << 8 | m.card.memory[at + 2] << 16 |
                                    std::uint32_t(m.card.memory[at + 3]) << 24);
            });
        };
        // The administrator's card goes in, its PIN is confirmed, the screen loads.
        auto enterWithCard = [&]() -> CAdminView* {
            if (sim) {
                sim->With([](readersim::ReaderModel& m) {
                    readersim::CardRecordValues record;
                    record.type = 0x04;
                    record.id = "ADMIN1";
                    record.pin = "1234";
                    m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, record));
                });
            } else {
                reader.card = ScriptedCard{true, 0x04, "ADMIN1", "1234", 0, -1, -1, -1, -1, {}};
            }
            app->OnIdle(0);
            Pump();
            return View();
        };

        voterScreens = true;  // the voters cast their ballots on the real screens
        MakeApp().openElection = true;
        ASSERT_TRUE(app->InitInstance(false));
        app->GetIdleDriver()->Stop();
        CAdminView* view = enterWithCard();
        ASSERT_NE(view, nullptr) << app->GetLastError();
        ASSERT_EQ(Doc().GetPollStatus(), 4) << app->GetLastError();
        view->OnSupervisorFunctions();
        view->OnTestCount();
        EXPECT_TRUE(view->IsSupervisorMode());  // Test Count keeps it
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
        EXPECT_FALSE(cardIn());
        EXPECT_EQ(Doc().GetPollStatus(), 4);
        // Test Count: the ballots are stored, the voters' cards stay as they are.
        CastBallots(3, sim.get());
        EXPECT_EQ(StoredBallots(), 3);
        EXPECT_EQ(voterCardType(), 0x01);

        view = enterWithCard();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_strPublicCount, "00000003");
        answers = {IDCANCEL};
        view->OnClearTotals();  // declined: nothing changes
        EXPECT_EQ(Doc().GetPublicCount(), 3);
        answers = {IDOK};
        view->OnClearTotals();
        Pump();
        EXPECT_EQ(Doc().GetPublicCount(), 0);
        EXPECT_EQ(view->m_strPublicCount, "00000000");
        view->OnSupervisorFunctions();
        view->OnSetForElection();
        EXPECT_FALSE(view->IsSupervisorMode());
        EXPECT_EQ(Doc().GetPollStatus(), 5);
        view->OnExitAdmin();
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kClosed);
        EXPECT_FALSE(Doc().IsElectionOpen());
        EXPECT_FALSE(cardIn());

        enterWithCard();  // counting: the polls open at once
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
        EXPECT_FALSE(cardIn());
        // Counting: each voter's card is disabled before the ballot is stored.
        CastBallots(2, sim.get());
        EXPECT_EQ(StoredBallots(), 2);
        EXPECT_EQ(voterCardType(), 0);
        view = enterWithCard();
        ASSERT_NE(view, nullptr);
        view->OnEndCounting();
        EXPECT_EQ(Doc().GetPollStatus(), 6);
        answers = {IDCANCEL};
        view->OnShutdownSystem();  // declined
        EXPECT_TRUE(Doc().IsElectionOpen());
        answers = {IDOK};
        view->OnShutdownSystem();
        EXPECT_FALSE(Doc().IsElectionOpen());
        EXPECT_FALSE(cardIn());
        Pump();
        EXPECT_EQ(programExits, 1);
        EXPECT_EQ(shutdowns, 0);

        const std::vector<std::string> expected = {
            "Test counting started with: Protected Count - 41, Public Count - 0",
            "Poll Opened with: Protected Count - 41, Public Count - 0",
            "Totals cleared with: Protected Count - 44, Public Count - 3",
            "Set for election with: Protected Count - 44, Public Count - 0",
            "Election closed",
            "Election opened",
            "Poll Opened with: Protected Count - 44, Public Count - 0",
            "Poll Closed with: Protected Count - 46, Public Count - 2",
            "Election closed",
        };
        for (int copy : {CRedundantRecordFile::mainCopy, CRedundantRecordFile::secondaryCopy}) {
            std::vector<std::string> texts = AuditTexts(copy);
            ASSERT_GE(texts.size(), expected.size());
            // Entries the document writes when it creates the log come first.
            texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(expected.size()));
            EXPECT_EQ(texts, expected) << "copy " << copy;
        }
        EXPECT_EQ(ErrorLog(), "");
        app->ExitInstance();
        app.reset();
        SetCardCalls(&reader);
    }
}

// The notice that asks for the administrator's card waits for the screen to
// show it; meanwhile no idle turn may read the card that is about to be
// ejected (the closed screen would ask for its PIN again).
TEST_F(AdminViewTest, NoCardIsReadWhileTheRemoveCardNoticeGoesUp) {
    PutDownloadOnMedium();
    MakeApp().openElection = true;
    ASSERT_TRUE(app->InitInstance(false));  // the idle driver runs
    reader.card = ScriptedCard{true, 0x04, "ADMIN1", "1234", 0, -1, -1, -1, -1, {}};
    app->GetIdleDriver()->RunTurn();
    Pump();
    CAdminView* view = View();
    ASSERT_NE(view, nullptr) << app->GetLastError();
    ASSERT_EQ(pinDialogs, 1);
    view->OnExitAdmin();
    EXPECT_EQ(view->Notices().back(), "Please remove administrator card");
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kClosed);
    EXPECT_FALSE(reader.card.present);
    EXPECT_EQ(pinDialogs, 1) << "the card was read again while the notice went up";
}

TEST_F(AdminViewTest, AudiraOpensThePollsOnlyBeforeAndDuringCounting) {
    struct Case {
        int status;  // 1: no election
        bool opens;
    };
    for (const Case& c : {Case{1, false}, Case{4, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.status);
        FreshMedium();
        PutDownloadOnMedium();
        Started();
        CAdminView* view = EnterAdmin();
        if (c.status == 1)
            Doc().CloseElection();
        else
            Doc().SetPollStatus(c.status);
        questions.clear();
        const int ejects = reader.Count("EjectCard");
        view->OnAudira();
        EXPECT_EQ(app->GetViewState(), c.opens ? CCastwellApp::kPollsOpen : CCastwellApp::kAdministrator);
        EXPECT_EQ(reader.Count("EjectCard") - ejects, c.opens ? 1 : 0);
        EXPECT_EQ(questions, c.opens ? std::vector<std::string>{} : std::vector<std::string>{"The polls are not open."});
        EXPECT_EQ(Doc().GetPollStatus(), c.status);
        Doc().CloseElection();
    }
}

TEST_F(AdminViewTest, CommandsWithoutAnElectionAndFailuresOfTheCard) {
    downloadResult = 2;
    Started();
    CAdminView* view = EnterAdmin();  // an empty medium; the download is cancelled
    ASSERT_FALSE(Doc().IsElectionOpen());
    questions.clear();
    view->OnResetToPreElection();
    view->OnViewBallotResult();
    EXPECT_EQ(questions, (std::vector<std::string>{"No Current Election", "No Current Election"}));
    EXPECT_EQ(Doc().GetPollStatus(), 1);

    // A card that will not come out is fatal: logged, the box, the shutdown path.
    reader.Force("EjectCard", 231);
    EXPECT_FALSE(view->EjectAdminCard());
    EXPECT_EQ(view->ErrorText(), "Error ejecting the admin card");
    reader.Force("PLIsCardClear", 231);
    EXPECT_FALSE(view->EjectAdminCard());
    EXPECT_EQ(view->ErrorText(), "Error checking card clear status");
    EXPECT_NE(ErrorLog().find("Error checking card clear status"), std::string::npos);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, CCastwellApp::kFatalErrorText)));
    Pump();
    EXPECT_EQ(programExits, 2);
}

TEST_F(AdminViewTest, DeleteElectionEmptiesTheMediumOnly) {
    testsupport::TempDir outside;
    testsupport::WriteFileBytes(outside / "keep.txt", "outside");
    PutDownloadOnMedium();
    Started();
    CAdminView* view = EnterAdmin();
    ASSERT_TRUE(Doc().IsElectionOpen());
    fs::create_directories(work / "media" / "a" / "b");
    testsupport::WriteFileBytes(work / "media" / "a" / "b" / "deep.txt", "x");
    fs::create_directory_symlink(outside.path(), work / "media" / "link");
    const std::string electionFolder = Doc().GetElectionFolder();

    // Cancel deletes nothing; the election is closed all the same.
    view->OnSupervisorFunctions();
    answers = {IDCANCEL};
    view->OnDeleteElection();
    EXPECT_FALSE(Doc().IsElectionOpen());
    EXPECT_TRUE(fs::exists(work / "media" / "a" / "b" / "deep.txt"));
    EXPECT_TRUE(view->IsSupervisorMode());

    answers = {IDOK, IDNO};
    CAdminView::DialogRunners().downloadElection = [&](CElectionDoc&) {
        ++downloads;
        return 2;  // the official cancels the download that follows
    };
    view->OnDeleteElection();
    Pump();
    EXPECT_TRUE(IsPathEmpty(work.folder() + "media/"));
    EXPECT_EQ(testsupport::ReadFileBytes(outside / "keep.txt"), "outside");
    EXPECT_TRUE(fs::exists(electionFolder + "election.brs"));
    EXPECT_FALSE(view->IsSupervisorMode());
    EXPECT_EQ(downloads, 1);  // the load found the medium empty
    EXPECT_EQ(view->m_strStatus, "No Current Election");

    // A media root at or above a folder of the terminal is refused.
    for (const std::string& root : {work.folder(), electionFolder, work.folder() + "main/../"}) {
        SCOPED_TRACE(root);
        const std::vector<std::string> folders = {work.folder() + "main/", electionFolder, work.folder() + "system/"};
        EXPECT_THROW(CAdminView::ClearMedium(root, folders), CAPPException);
    }
    EXPECT_TRUE(fs::exists(electionFolder + "election.brs"));
    EXPECT_TRUE(fs::exists(work / "system" / "election.mdb"));
}

// Every folder here is a temporary one: a refusal that fails empties only it.
TEST_F(AdminViewTest, DeleteElectionRefusesTheSettingsAndTheErrorLogsFolders) {
    Started();
    CAdminView* view = EnterAdmin();
    view->OnSupervisorFunctions();
    // The settings store moved below a folder of its own, the terminal's
    // working folder ("ZTK.err") to another.
    testsupport::TempDir settingsParent, workingParent;
    const fs::path settings = settingsParent / "registry";
    fs::copy(registry.path(), settings, fs::copy_options::recursive);
    ASSERT_EQ(setenv("MARVESSA_REGISTRY", settings.c_str(), 1), 0);
    const fs::path working = workingParent / "desk";
    fs::create_directories(working);
    app->SetWorkingFolder(working.string());
    app->LogAppError("a line of the error log");
    fs::create_directory_symlink(settings, work / "settings-link");

    const std::pair<const char*, fs::path> roots[] = {
        {"the settings root", settings},
        {"above the settings root", settingsParent.path()},
        {"a link to the settings root", work / "settings-link"},
        {"the working folder", working},
        {"above the working folder", workingParent.path()},
    };
    for (const auto& [name, root] : roots) {
        SCOPED_TRACE(name);
        Doc().SetMediaFolder(root.string() + "/");
        answers = {IDOK, IDOK};  // all data lost: continue; the failure shown
        questions.clear();
        view->OnDeleteElection();
        EXPECT_TRUE(fs::exists(settings / "HKEY_LOCAL_MACHINE.json"));
        EXPECT_TRUE(fs::exists(working / "ZTK.err"));
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_EQ(questions[1], "Internal Error");
    }
}

TEST_F(AdminViewTest, PicturesOfTheScreen) {
    SetString(kProductKey, "PrinterComPort", "/dev/null");
    Started();
    app->GetMainFrame()->showNormal();
    app->GetMainFrame()->setGeometry(0, 0, 1024, 768);  // the kiosk screen
    CAdminView* view = EnterAdmin();
    SavePicture("admin-no-election.png");
    PutDownloadOnMedium();
    view->OnLoadElection();
    ASSERT_TRUE(Doc().IsElectionOpen());
    view->OnSupervisorFunctions();
    for (int status : {4, 5, 6}) {
        Doc().SetPollStatus(status);
        view->UpdateAdminScreen();
        EXPECT_EQ(view->VoteCenterText().rfind("Cedar Falls Village Hall", 0), 0u);
        SavePicture("admin-status-" + std::to_string(status) + ".png");
    }
    Doc().CloseElection();
}

namespace {

// The box around the dark pixels inside r (its one-pixel frame left out).
QRect InkInside(const QImage& picture, const QRect& r) {
    QRect ink;
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x = r.left() + 1; x < r.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

}  // namespace

// The election's name and its vote centre are display texts over their
// placeholders, where the centred form put them: a one-pixel black frame
// around each, the text in the middle of it.
TEST_F(AdminViewTest, TheElectionNameAndVoteCentreAreFramedCentredDisplayTexts) {
    Started();
    app->GetMainFrame()->showNormal();
    app->GetMainFrame()->setGeometry(0, 0, 1024, 768);  // the kiosk screen
    PutDownloadOnMedium();
    CAdminView* view = EnterAdmin();
    ASSERT_TRUE(Doc().IsElectionOpen());
    EXPECT_EQ(view->ElectionNameText().rfind("Village of Cedar Falls Municipal Election", 0), 0u);
    EXPECT_EQ(view->VoteCenterText().rfind("Cedar Falls Village Hall", 0), 0u);
    const QImage picture = view->grab().toImage();
    for (int id : {A::IDC_ELECTION_NAME, A::IDC_VOTE_CENTER}) {
        SCOPED_TRACE(id);
        const QRect place = view->Control(id)->geometry();
        ASSERT_GT(place.left(), 100);  // moved with the centred form
        const QPoint middle = place.center();
        for (QPoint edge : {QPoint(place.left(), middle.y()), QPoint(place.right(), middle.y()),
                            QPoint(middle.x(), place.top()), QPoint(middle.x(), place.bottom())})
            EXPECT_EQ(picture.pixel(edge), qRgb(0, 0, 0)) << edge.x() << "," << edge.y();
        EXPECT_NE(picture.pixel(place.left() + 1, place.top() + 1), qRgb(0, 0, 0));
        const QRect ink = InkInside(picture, place);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), middle.x(), place.width() / 20);
        EXPECT_NEAR(ink.center().y(), middle.y(), place.height() / 4);
    }
    Doc().CloseElection();
}

// A screen whose drawing fails.
class FailingDrawAdminView : public CAdminView {
public:
    using CAdminView::CAdminView;
    std::function<void()> fail;

protected:
    void OnDraw(QPainter&) override {
        if (fail)
            fail();
    }
};

// A drawing failure goes to the audit log and shows the error screen.
TEST_F(AdminViewTest, ADrawingFailureIsAuditedAndShowsTheErrorScreen) {
    const std::vector<std::tuple<const char*, std::function<void()>, std::string>> failures = {
        {"platform error", [] { throw CAPPException("No room for the text"); },
         "Error drawing admin screen: No room for the text"},
        {"other failure", [] { throw std::bad_alloc(); }, "Unknown error drawing admin screen."},
    };
    for (const auto& [name, fail, expected] : failures) {
        SCOPED_TRACE(name);
        Started();
        app->GetMainFrame()->showNormal();
        PutDownloadOnMedium();
        // The screen is drawn already while the load's notice goes up; the
        // failure comes once the election (and its audit log) is open.
        std::function<void()> failing = fail;
        std::function<void()> failure = [this, failing] {
            if (Doc().IsElectionOpen())
                failing();
        };
        app->SetViewFactory(CCastwellApp::kAdministrator, [&failure](QWidget* parent) -> CFormView* {
            auto* view = new FailingDrawAdminView(parent);
            view->fail = failure;
            return view;
        });
        EnterAdmin();
        ASSERT_TRUE(Doc().IsElectionOpen());
        app->GetMainFrame()->GetActiveView()->repaint();
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
        EXPECT_EQ(app->GetLastError(), expected);
        const std::vector<std::string> audit = AuditTexts(CRedundantRecordFile::mainCopy);
        EXPECT_NE(std::find(audit.begin(), audit.end(), expected), audit.end()) << ::testing::PrintToString(audit);
        EXPECT_NE(ErrorLog().find(expected), std::string::npos);
        Doc().CloseElection();
        FreshMedium();
    }
}
