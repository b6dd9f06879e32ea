#pragma once
// A terminal on a plain-folder medium, driven as poll workers and voters
// drive it (the administrator screen's commands, the voter's screens and the
// record-vote dialog), for the tests of what its storage actions leave behind
// after a crash, an I/O error or a damaged file; and readers of what each copy
// of the record files holds, every copy read on its own.

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AuditEntries.h"
#include "TerminalFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "platform/ProtectedData.h"
#include "terminal/AdminView.h"
#include "terminal/BallotView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"

namespace terminaltest {

// A process death loses nothing that a sync would have kept, so these tests
// keep their folders in memory where the machine has a file system there:
// on a disk, syncing takes most of the time of each run. Set while the
// fixture's folders are made, then put back.
class FoldersInMemory {
protected:
    FoldersInMemory() {
        if (const char* previous = std::getenv("TMPDIR")) {
            m_previous = previous;
            m_hadPrevious = true;
        }
        if (::access("/dev/shm", W_OK) == 0)
            ::setenv("TMPDIR", "/dev/shm", 1);
    }
    void PutBackTemporaryFolder() {
        if (m_hadPrevious)
            ::setenv("TMPDIR", m_previous.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::string m_previous;
    bool m_hadPrevious = false;
};

class StorageTest : private FoldersInMemory, public TerminalTest {
protected:
    StorageTest() { PutBackTemporaryFolder(); }

    void SetUp() override {
        voterScreens = true;
        TerminalTest::SetUp();
        InstallSystemFiles();
        SetDword(kProductKey, "MediaIsPlainFolder", 1);
        SetDword(kProductKey, "Shutdown", 0);
        ASSERT_EQ(GenerateDownload("tools/elections/minimal.json"), 0);
        testsupport::WriteFileBytes(work / "media" / "label.txt", "CEDAR FALLS VILLAGE HALL\n");
        // The machine key of the settings root exists, as on a terminal that
        // has loaded an election before: no run makes it.
        ProtectSecret("x", "StorageTest");
    }

    std::string Media() const { return work.folder() + "media/"; }
    std::string Internal() const { return work.folder() + "main/Castwell/"; }

    // The terminal switched on: the closed screen, the idle turns run by the test.
    void Start() {
        MakeApp().openElection = true;
        ASSERT_TRUE(app->InitInstance(false));
        app->GetIdleDriver()->Stop();
        app->GetMainFrame()->resize(1024, 768);
    }

    // Runs the posted calls (the screen's load among them) until none is left.
    static void Pump() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // The administrator's card and PIN confirmed: the screen opens and loads
    // the election (the polls open at once when it is counting).
    void EnterAdmin() {
        app->SetViewState(CCastwellApp::kAdministrator);
        Pump();
    }
    CAdminView* View() const { return dynamic_cast<CAdminView*>(app->GetMainFrame()->GetActiveView()); }
    // The administrator loads the election, sets it for the election and
    // leaves; the administrator's card again then opens the polls.
    void OpenThePolls() {
        EnterAdmin();
        ASSERT_NE(View(), nullptr);
        View()->OnSetForElection();
        View()->OnExitAdmin();
        EnterAdmin();
    }
    CElectionDoc& Doc() const { return *app->GetDocument(); }

    // One voter on the polls-open screen: the card, Start, the mayor's first
    // choice, Next from the last page, then in the record dialog Record (or,
    // cancelling, the poll worker's corner and Cancel). True when the exit
    // screen shows; serial is then the recorded ballot's.
    bool Vote(bool cancel, std::int32_t* serial = nullptr) {
        if (app->GetViewState() != CCastwellApp::kPollsOpen)
            return false;
        reader.card = ScriptedCard{true, 0x01, "000000000042", "9264", 0, -1, 1, 101, -1, {}};
        app->OnIdle(0);
        const bool shown = VoteForTheMayor([cancel](CRecordVoteDlg& dialog) {
            if (cancel) {
                dialog.ToggleCancelButton();
                Touch(dialog, dialog.GetCancelButton()->rect);
            } else {
                TouchRecord(dialog);
            }
        });
        if (!shown)
            return false;
        if (app->GetViewState() != CCastwellApp::kExit)
            return false;
        if (serial)
            *serial = Doc().GetResultsFile()->SerialState();
        // The exit screen's time passes; the next voter's screen follows.
        now += CCastwellApp::kExitScreenTime;
        app->OnIdle(0);
        return true;
    }

    // The election's header as the medium's download file gives it.
    CElectionHeader DownloadHeader() const {
        CElectionDoc reader;
        reader.SetMediaFolder(Media());
        CElectionHeader header;
        EXPECT_TRUE(reader.ReadElectionHeader(header));
        return header;
    }

    // The ballots of one copy of the results file, read on its own; throws
    // when the copy does not open or a ballot does not decode.
    std::vector<CBallotRecord> BallotsIn(const std::string& folder) const {
        CBallotResultsFile file(DownloadHeader(), folder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        std::vector<CBallotRecord> ballots(static_cast<std::size_t>(file.GetHeader().recordCount));
        for (std::size_t n = 0; n < ballots.size(); ++n)
            file.ReadBallot(static_cast<int>(n + 1), ballots[n], CRedundantRecordFile::mainCopy);
        return ballots;
    }
    static std::set<std::int32_t> SerialsOf(const std::vector<CBallotRecord>& ballots) {
        std::set<std::int32_t> serials;
        for (const CBallotRecord& ballot : ballots)
            serials.insert(ballot.serial);
        return serials;
    }
    // Every audit entry of one copy, read on its own, its time cut off.
    std::vector<std::string> AuditIn(const std::string& folder) const {
        return testsupport::AuditEntryTexts(DownloadHeader(), folder);
    }
    // The poll status a copy's results file keeps; 0 when its header does not read.
    static int StoredPollStatus(const std::string& folder) {
        const auto copy = CRedundantRecordFile::ReadCopy(folder + CElectionDoc::kResultsFile);
        return copy.headerRead ? copy.header.pollStatus : 0;
    }
};

}  // namespace terminaltest
