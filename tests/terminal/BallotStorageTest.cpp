// A terminal whose medium or internal disk cannot take another ballot, on
// the real screens and the scripted card reader: a full or write-protected
// folder is a tmpfs mounted over it in a mount namespace of the test's own
// where the test may mount one, else the file layer's space limit and
// protection. A voter's card is then given back untouched and the
// administrator is told why; a ballot whose storing fails ends on the error
// screen, and a restart does not open the polls while the fault stands.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "TerminalFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/TextElement.h"
#include "election/BallotResultsFile.h"
#include "platform/FileFaultPlan.h"
#include "terminal/AdminView.h"
#include "terminal/BallotStorageCheck.h"
#include "terminal/BallotView.h"
#include "terminal/OpenPollView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

// This thread's own mount namespace, entered once: what the tests mount there
// is gone with the process, whatever becomes of the test.
bool OwnMountNamespace() {
    static const bool entered =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return entered;
}

// A folder standing for a medium or a disk that fills up or is
// write-protected.
class TestVolume {
public:
    static constexpr std::uint64_t kSize = 32u << 20;

    explicit TestVolume(fs::path folder) : m_folder(std::move(folder)) {
        fs::create_directories(m_folder);
        m_mounted = OwnMountNamespace() &&
                    ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options(false).c_str()) == 0;
    }
    ~TestVolume() {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    TestVolume(const TestVolume&) = delete;
    TestVolume& operator=(const TestVolume&) = delete;

    bool Mounted() const { return m_mounted; }
    const fs::path& Folder() const { return m_folder; }

    // Takes all room but `left` bytes (at most) with a file of its own.
    void Fill(std::uint64_t left) {
        if (!m_mounted) {
            CFileFaultPlan::LimitSpace(m_folder.string(), left);
            return;
        }
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        static const std::string block(4096, 'F');
        while (FreeBytes() > left && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    void Protect() {
        if (!m_mounted) {
            CFileFaultPlan::ProtectFolder(m_folder.string());
            return;
        }
        ASSERT_EQ(::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                          Options(true).c_str()),
                  0)
            << std::strerror(errno);
    }
    // Room and changes again, as a poll worker's fix leaves the medium.
    void Clear() {
        CFileFaultPlan::ClearLimits();
        if (!m_mounted)
            return;
        ASSERT_EQ(::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, Options(false).c_str()),
                  0)
            << std::strerror(errno);
        fs::remove(Filler());
    }
    std::uint64_t FreeBytes() const {
        struct statvfs info {};
        ::statvfs(m_folder.c_str(), &info);
        return std::uint64_t{info.f_bavail} * info.f_frsize;
    }

private:
    static std::string Options(bool readOnly) {
        return std::string(readOnly ? "ro," : "") + "size=" + std::to_string(kSize);
    }
    fs::path Filler() const { return m_folder / "filler"; }

    fs::path m_folder;
    bool m_mounted = false;
};

class BallotStorageTest : public TerminalTest {
protected:
    void SetUp() override {
        voterScreens = true;
        TerminalTest::SetUp();
        InstallSystemFiles();
        medium = std::make_unique<TestVolume>(work / "media");
        disk = std::make_unique<TestVolume>(work / "main");
        SetDword(kProductKey, "MediaIsPlainFolder", 1);
        SetDword(kProductKey, "Shutdown", 0);
        PutElectionOnMedium();
    }
    void TearDown() override {
        CFileFaultPlan::ClearLimits();
        TerminalTest::TearDown();
        medium.reset();
        disk.reset();
    }

    void PutElectionOnMedium() {
        ASSERT_EQ(GenerateDownload("tools/elections/minimal.json"), 0);
        testsupport::WriteFileBytes(work / "media" / "label.txt", "CEDAR FALLS VILLAGE HALL\n");
    }

    // Runs the posted calls (the administrator screen's load among them).
    static void Pump() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    template <class View>
    View* Shown() const {
        return dynamic_cast<View*>(app->GetMainFrame()->GetActiveView());
    }
    CElectionDoc& Doc() const { return *app->GetDocument(); }

    // The administrator's card goes in, its PIN is confirmed, the screen loads.
    CAdminView* EnterWithAdminCard() {
        reader.card = ScriptedCard{true, 0x04, "ADMIN1", "1234", 0, -1, -1, -1, -1, {}};
        app->OnIdle(0);
        Pump();
        return Shown<CAdminView>();
    }

    // A started terminal (state 0) on the real election's ballots.
    void StartTerminal() {
        TestApp& started = Started();
        started.openElection = true;
        started.GetMainFrame()->resize(1024, 768);
    }

    // A started terminal on which the administrator creates the election,
    // sets it for the election and loads it again: the polls open.
    void OpenPollsForCounting() {
        StartTerminal();
        CAdminView* view = EnterWithAdminCard();
        ASSERT_NE(view, nullptr) << app->GetLastError();
        ASSERT_EQ(Doc().GetPollStatus(), 4) << app->GetLastError();
        view->OnSetForElection();
        view->OnExitAdmin();
        EnterWithAdminCard();
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
    }

    // A voter's card; a challenged voter's (0x10) carries a registration of
    // every field's full length, the largest ballot record of the election.
    void InsertVoterCard(int type = 0x01) {
        reader.card = ScriptedCard{true, type, "000123", "9264", 0, -1, 1, 101, -1, {}};
        if (type & 0x10) {
            reader.card.registration = {std::string(32, 'L'), std::string(32, 'F'), "M", "1970",
                                        std::string(64, 'S'),  std::string(32, 'C'), "IA", "50613"};
        }
        app->OnIdle(0);
    }

    // A voter's card taken: Start, the mayor's first choice, Next to the
    // last page and Next again, which opens the record dialog; there
    // beforeRecord runs, then the voter touches Record.
    void VoteAndRecord(const std::function<void()>& beforeRecord = {}) {
        ASSERT_TRUE(VoteForTheMayor([&](CRecordVoteDlg& dialog) {
            if (beforeRecord)
                beforeRecord();
            TouchRecord(dialog);
        })) << app->GetLastError();
    }

    // A whole ballot: the card, the vote, the exit screen's time, the polls-open screen again.
    void CastBallot(int type = 0x01) {
        InsertVoterCard(type);
        VoteAndRecord();
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kExit) << app->GetLastError();
        now += CCastwellApp::kExitScreenTime;
        app->OnIdle(0);
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
    }

    // The ballots one copy of the results file counts.
    int BallotsIn(const std::string& folder) {
        CElectionHeader header;
        EXPECT_TRUE(Doc().ReadElectionHeader(header));
        CBallotResultsFile file(header, folder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        return file.GetHeader().recordCount;
    }
    int MainBallots() { return BallotsIn(Doc().GetElectionFolder()); }
    int MediumBallots() { return BallotsIn(Doc().GetMediaFolder()); }

    // What the polls-open screen says to the poll worker, or "".
    std::string PollsOpenNotice() {
        auto* view = Shown<COpenPollView>();
        EXPECT_NE(view, nullptr) << app->GetLastError();
        return view && view->StorageNotice() ? view->StorageNotice()->renderer.GetPlainText() : std::string();
    }

    struct FaultCase {
        const char* name;
        bool full;  // else write-protected
        std::string reason;
    };
    static inline const FaultCase kFaultCases[] = {
        {"medium full", true, "the election medium is full"},
        {"medium write-protected", false, "the election medium is write-protected"},
    };

    // The polls open for counting, challenged voters' ballots cast, then one
    // more whose ballot the medium cannot take: the fault comes while the
    // record dialog is up. The ballots both copies held before.
    int FailABallot(const FaultCase& c) {
        constexpr int challenged = 0x11;
        OpenPollsForCounting();
        CastBallot(challenged);
        if (c.full && medium->Mounted()) {
            // A tmpfs gives room by pages: ballots until the next one needs a new page.
            const std::uintmax_t page = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
            const fs::path results = work / "media" / "election.brs";
            const std::uintmax_t before = fs::file_size(results);
            CastBallot(challenged);
            const std::uintmax_t record = fs::file_size(results) - before;
            while (!HasFatalFailure() && fs::file_size(results) % page + record <= page)
                CastBallot(challenged);
        }
        const int stored = MainBallots();
        EXPECT_EQ(MediumBallots(), stored);

        InsertVoterCard(challenged);
        VoteAndRecord([&] {
            if (c.full)
                medium->Fill(0);
            else
                medium->Protect();
        });
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kError) << "no exit screen";
        EXPECT_EQ(app->GetLastError().rfind("Error recording ballot: ", 0), 0u) << app->GetLastError();
        EXPECT_EQ(reader.card.type, 0) << "disabled before the append, as always";
        EXPECT_EQ(MainBallots(), stored + 1);
        EXPECT_EQ(MediumBallots(), stored);
        return stored;
    }

    // No terminal, and both folders empty but for a new election's download.
    void Reset() {
        app.reset();
        medium->Clear();
        disk->Clear();
        for (const fs::path& folder : {medium->Folder(), disk->Folder()})
            for (const auto& entry : fs::directory_iterator(folder))
                fs::remove_all(entry.path());
        PutElectionOnMedium();
    }

    void SavePicture(const std::string& name) {
        QWidget* view = app->GetMainFrame()->GetActiveView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->grab().save(QString::fromStdString(testsupport::ArtifactPath(name).string()))) << name;
    }

    // The questions asked, for a failure's message.
    std::string Asked() const {
        std::string asked;
        for (const std::string& question : questions)
            asked += "asked: " + question + "\n";
        return asked;
    }

    std::unique_ptr<TestVolume> medium, disk;
};

}  // namespace

// What the check finds: the medium before the internal disk, at the margin's
// edge, before the election folder is made and with the medium taken out.
TEST(BallotStorageCheckTest, TheFirstFaultFoundNamesItsPlaceAndCause) {
    using Check = CBallotStorageCheck;
    constexpr std::uint64_t margin = Check::kMarginBytes;
    testsupport::TempDir root;
    const std::string media = root.folder() + "media/", disk = root.folder() + "disk/";
    struct Case {
        const char* name;
        std::function<void()> limits;
        Check::Fault fault;
        Check::Place place;
        std::string details;  // "" when none
    };
    const Case cases[] = {
        {"room on both", [] {}, Check::Fault::none, Check::Place::medium, ""},
        {"exactly the margin", [&] { CFileFaultPlan::LimitSpace(media, margin); }, Check::Fault::none,
         Check::Place::medium, ""},
        {"a byte short", [&] { CFileFaultPlan::LimitSpace(media, margin - 1); }, Check::Fault::full,
         Check::Place::medium,
         "the election medium is full (" + media + ": " + std::to_string(margin - 1) + " bytes free, " +
             std::to_string(margin) + " needed)"},
        {"medium before disk",
         [&] {
             CFileFaultPlan::LimitSpace(disk, 0);
             CFileFaultPlan::ProtectFolder(media);
         },
         Check::Fault::writeProtected, Check::Place::medium, "the election medium is write-protected (" + media + ")"},
        {"disk", [&] { CFileFaultPlan::ProtectFolder(disk); }, Check::Fault::writeProtected,
         Check::Place::internalDisk, "the internal disk is write-protected (" + disk + ")"},
        {"election folder not made yet", [&] { fs::remove(disk); }, Check::Fault::none, Check::Place::medium, ""},
        {"medium taken out", [&] { fs::remove(media); }, Check::Fault::notExamined, Check::Place::medium,
         "the election medium cannot be examined (" + media + ": No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(media);
        fs::create_directories(disk);
        c.limits();
        const Check::Finding finding = Check(media, disk).Check();
        CFileFaultPlan::ClearLimits();
        EXPECT_EQ(finding.fault, c.fault);
        EXPECT_EQ(finding.Details(), c.details);
        if (!finding.Ok()) {
            EXPECT_EQ(finding.place, c.place);
            EXPECT_EQ(c.details.rfind(finding.Reason() + " (", 0), 0u) << finding.Reason();
        }
    }
}

// The fault stands before a voter comes: the card goes back as it came, the
// screen says so, the administrator screen says why and no command opens the
// polls until the fault is cleared; then the terminal takes voters again.
TEST_F(BallotStorageTest, AVotersCardIsGivenBackUntouchedWhileABallotCannotBeStored) {
    struct Case {
        const char* name;
        TestVolume& volume;
        bool full;  // else write-protected
        std::string reason;
    };
    const Case cases[] = {
        {"medium full", *medium, true, "the election medium is full"},
        {"medium write-protected", *medium, false, "the election medium is write-protected"},
        {"internal disk full", *disk, true, "the internal disk is full"},
    };
    OpenPollsForCounting();
    int stored = MainBallots();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
        // Full: room for the poll status and the audit lines the
        // administrator writes, not for the margin a ballot asks for.
        if (c.full)
            c.volume.Fill(16 * 1024);
        else
            c.volume.Protect();
        const int ejects = reader.Count("EjectCard");
        const int cardWrites = reader.Count("DisableCard") + reader.Count("CancelCard");
        InsertVoterCard();
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
        EXPECT_FALSE(reader.card.present);
        EXPECT_EQ(reader.Count("EjectCard") - ejects, 1);
        EXPECT_EQ(reader.card.type, 0x01) << "the card is neither disabled nor cancelled";
        EXPECT_EQ(reader.Count("DisableCard") + reader.Count("CancelCard"), cardWrites);
        if (&c == cases)
            SavePicture("castwell-polls-open-no-storage.png");
        const std::string notice = PollsOpenNotice();
        EXPECT_NE(notice.find("This Castwell cannot store ballots: " + c.reason), std::string::npos) << notice;
        EXPECT_NE(notice.find("Please See a PollWorker"), std::string::npos) << notice;
        EXPECT_NE(ErrorLog().find("Voter's card given back: " + c.reason), std::string::npos) << ErrorLog();
        // The audio ballot's voter the same.
        InsertVoterCard(0x21);
        EXPECT_EQ(audioBallots, 0);
        EXPECT_FALSE(reader.card.present);
        EXPECT_EQ(reader.card.type, 0x21);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();

        // The administrator screen says why; Audira does not open the polls,
        // nor (where the poll status can still be written) does Resume
        // Counting, and the card stays in.
        CAdminView* view = EnterWithAdminCard();
        ASSERT_NE(view, nullptr) << app->GetLastError();
        EXPECT_EQ(view->m_strStorage, "Ballots cannot be stored: " + c.reason + ".");
        EXPECT_EQ(view->ControlText(CAdminView::IDC_STORAGE), view->m_strStorage);
        if (&c == cases)
            SavePicture("castwell-admin-no-storage.png");
        const int adminEjects = reader.Count("EjectCard");
        questions.clear();
        view->OnAudira();
        if (c.full) {
            view->OnEndCounting();
            view->OnSupervisorFunctions();
            view->OnResumeCounting();
        }
        ASSERT_EQ(questions.size(), c.full ? 2u : 1u);
        for (const std::string& question : questions)
            EXPECT_EQ(question.rfind("The polls cannot be opened: " + c.reason + " (", 0), 0u) << question;
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kAdministrator);
        EXPECT_EQ(Doc().GetPollStatus(), c.full ? 6 : 5);
        EXPECT_EQ(reader.Count("EjectCard"), adminEjects);
        EXPECT_TRUE(reader.card.present);

        // Cleared: the polls open and a voter votes.
        c.volume.Clear();
        if (c.full)
            view->OnResumeCounting();
        else
            view->OnAudira();
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
        EXPECT_EQ(PollsOpenNotice(), "");
        CastBallot();
        ++stored;
        EXPECT_EQ(MainBallots(), stored);
        EXPECT_EQ(MediumBallots(), stored);
    }
}

// The medium fills up or is write-protected while a voter is at the ballot:
// the card is disabled (that comes first), the ballot stands in the internal
// copy only and the terminal stays on the error screen. Started again with
// the fault standing, the terminal does not open the polls and says why.
TEST_F(BallotStorageTest, ABallotThatCannotBeStoredKeepsThePollsClosedWhileTheFaultStands) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        FailABallot(c);
        ASSERT_FALSE(HasFatalFailure());
        // The error screen stays: no card is read there.
        const int reads = reader.Count("GetCardInfo");
        InsertVoterCard();
        app->OnIdle(0);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
        EXPECT_EQ(reader.Count("GetCardInfo"), reads);

        StartTerminal();
        questions.clear();
        answers = {IDOK, IDOK, IDOK};  // as poll workers learn to answer
        EnterWithAdminCard();
        EXPECT_NE(app->GetViewState(), CCastwellApp::kPollsOpen) << Asked();
        bool told = false;
        for (const std::string& question : questions)
            told = told || question.find(c.reason + " (" + medium->Folder().string()) != std::string::npos;
        EXPECT_TRUE(told) << Asked();
        if (auto* view = Shown<CAdminView>(); view && Doc().IsElectionOpen()) {
            EXPECT_EQ(view->m_strStorage, "Ballots cannot be stored: " + c.reason + ".");
            EXPECT_TRUE(reader.card.present) << "the administrator's card stays in";
        }
        Reset();
    }
}

// Once the fault is cleared, the next start opens the polls with nothing for
// anybody to answer or repair, and the ballot that stood in the internal copy
// alone is in both copies.
TEST_F(BallotStorageTest, OnceTheMediumTakesBallotsAgainTheTerminalOpensThePollsWithTheBallotInBothCopies) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        const int stored = FailABallot(c);
        ASSERT_FALSE(HasFatalFailure());
        medium->Clear();

        StartTerminal();
        questions.clear();
        EnterWithAdminCard();
        EXPECT_TRUE(questions.empty()) << Asked();
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
        EXPECT_EQ(MainBallots(), stored + 1);
        EXPECT_EQ(MediumBallots(), stored + 1) << "the ballot of the internal copy reaches the medium";
        CastBallot();
        EXPECT_EQ(MainBallots(), stored + 2);
        EXPECT_EQ(MediumBallots(), stored + 2);
        Reset();
    }
}
