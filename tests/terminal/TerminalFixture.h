#pragma once
// A terminal ready to start: a fresh settings store with every required
// value, a working folder holding "hand.bmp", the scripted card reader, a
// fake monotonic clock, a fixed local time, and recorders for message boxes,
// the system shutdown and the program's end. Nothing here can power the
// machine off: the shutdown runner is always replaced.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ScriptedCardCalls.h"
#include "TestSupport.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "terminal/CastwellApp.h"
#include "terminal/BallotView.h"
#include "terminal/IdleDriver.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"
#include "StandIns.h"
#include "terminal/splash/SplashWnd.h"

namespace terminaltest {

inline const std::string kProductKey = CCastwellApp::kProductKey;
inline const std::string kTerminalKey = std::string(CCastwellApp::kProductKey) + "\\" + CCastwellApp::kTerminalSubKey;

inline void SetValue(const std::string& key, const std::string& name, DWORD type, const std::vector<std::uint8_t>& bytes) {
    HKEY open = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS, &open), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(open, name, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(open);
}
inline void SetString(const std::string& key, const std::string& name, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    SetValue(key, name, REG_SZ, bytes);
}
inline void SetDword(const std::string& key, const std::string& name, DWORD value) {
    SetValue(key, name, REG_DWORD,
             {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)});
}
inline void DeleteValue(const std::string& key, const std::string& name) {
    HKEY open = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS, &open), ERROR_SUCCESS);
    RegDeleteValue(open, name);
    RegCloseKey(open);
}
// The value's type and bytes, or type REG_NONE when it is missing.
inline std::pair<DWORD, std::vector<std::uint8_t>> GetValue(const std::string& key, const std::string& name) {
    HKEY open = nullptr;
    std::pair<DWORD, std::vector<std::uint8_t>> result{REG_NONE, {}};
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE, &open) != ERROR_SUCCESS)
        return result;
    std::uint8_t buffer[1024];
    DWORD size = sizeof(buffer);
    DWORD type = REG_NONE;
    if (RegQueryValueEx(open, name, &type, buffer, &size) == ERROR_SUCCESS)
        result = {type, std::vector<std::uint8_t>(buffer, buffer + size)};
    RegCloseKey(open);
    return result;
}

// A scripted reader whose ejected card leaves the slot.
class ReaderCalls : public ScriptedCardCalls {
public:
    std::int32_t EjectCard(std::int32_t* slot) override {
        const std::int32_t status = ScriptedCardCalls::EjectCard(slot);
        if (status == 0)
            card.present = false;
        return status;
    }
};

// The application with the open election's answers given by the test.
class TestApp : public CCastwellApp {
public:
    bool openElection = false;  // answer from the document's open election instead
    int languages = 1;
    bool openPrimary = false;
    // An open primary whatever the election says: Build Election marks no
    // election with party ballot boundaries as one.
    bool forceOpenPrimary = false;
    bool partyBallots = true;  // a ballot boundary of the card's levels names a party
    bool ballotFound = true;
    int lookUps = 0;

    // Room for every ballot while the test gives the election's answers.
    CBallotStorageCheck::Finding CheckBallotStorage() const override {
        return openElection ? CCastwellApp::CheckBallotStorage() : CBallotStorageCheck::Finding{};
    }

protected:
    int ElectionLanguageCount() const override {
        return openElection ? CCastwellApp::ElectionLanguageCount() : languages;
    }
    bool ElectionIsOpenPrimary() const override {
        return forceOpenPrimary || (openElection ? CCastwellApp::ElectionIsOpenPrimary() : openPrimary);
    }
    bool HasPartyBallots() const override {
        return openElection ? CCastwellApp::HasPartyBallots() : partyBallots;
    }
    bool LookUpBallot(int level1, int level2, int level3, int party, int& ballot) override {
        ++lookUps;
        if (openElection)
            return CCastwellApp::LookUpBallot(level1, level2, level3, party, ballot);
        ballot = 77;
        return ballotFound;
    }
};

class TerminalTest : public ::testing::Test {
protected:
    // A touch at the middle of a rectangle of a touch surface: one press and its release.
    template <class Widget>
    static void Touch(Widget& widget, const RECT& r) {
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        widget.OnLButtonDown(centre);
        widget.OnLButtonUp(centre);
    }
    static void TouchRecord(CRecordVoteDlg& dialog) { Touch(dialog, dialog.GetRecordButton()->rect); }

    // A voter at the instruction screen of the minimal sample: Start, the
    // mayor's first choice, Next from the last page; inDialog then works the
    // record dialog that opens (Record, or the poll worker's corner and
    // Cancel). False when a screen on the way is not there.
    bool VoteForTheMayor(const std::function<void(CRecordVoteDlg&)>& inDialog) {
        auto* instructions = dynamic_cast<CVoterInstrView*>(app->GetMainFrame()->GetActiveView());
        if (!instructions)
            return false;
        Touch(*instructions, instructions->GetStartButton()->rect);
        auto* view = dynamic_cast<CBallotView*>(app->GetMainFrame()->GetActiveView());
        if (!view || !app->GetDocument()->GetBallot())
            return false;
        CBallot& ballot = *app->GetDocument()->GetBallot();
        CIssue& mayor = *ballot.GetIssue(0, 0);
        ballot.TurnPage(mayor.page);
        view->repaint();
        Touch(*view, mayor.GetConsideration(0)->rect);
        ballot.TurnPage(ballot.GetLastPage());
        view->repaint();
        bool dialogShown = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = dynamic_cast<CRecordVoteDlg*>(QApplication::activeModalWidget())) {
                dialogShown = true;
                inDialog(*dialog);
            }
        });
        Touch(*view, ballot.navBar->nextButton->rect);
        return dialogShown;
    }

    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir work;
    ReaderCalls reader;
    std::chrono::milliseconds now{1000000};
    std::vector<std::string> boxes;
    int shutdowns = 0;
    int shutdownRefusal = 0;
    int programExits = 0;
    int pinDialogs = 0;
    int pinAnswer = IDOK;
    int audioBallots = 0;
    // The officials' questions the document asked, and the answers to give
    // in order (then IDCANCEL: nobody is there to answer).
    std::vector<std::string> questions;
    std::deque<int> answers;
    // The voter's screens read the open election; tests of the card rules
    // without one see stand-ins that name their state.
    bool voterScreens = false;

    void SetUp() override {
        CSplashWnd::EnableSplashScreen(false);
        SetCardCalls(&reader);
        SetMessageBoxPresenter([this](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
        PutHandBitmap();
        WriteSettings();
    }

    void PutHandBitmap() {
        std::filesystem::copy_file(std::filesystem::path(MARVESSA_BINARY_DIR) / "castwell" / "hand.bmp",
                                   work / "hand.bmp", std::filesystem::copy_options::overwrite_existing);
    }

    // Every required setting.
    void WriteSettings() {
        SetString(kProductKey, "SysDir", work.folder() + "system");
        SetString(kProductKey, "MainDir", work.folder() + "main");
        SetString(kProductKey, "DefDir", work.folder() + "media/");
        SetString(kProductKey, "CardComPort", "COM1");
        SetDword(kTerminalKey, "ProtCounter", 41);
    }

    void TearDown() override {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetCardCalls(nullptr);
        SetMessageBoxPresenter({});
    }

    // A new application object with the recorders installed.
    TestApp& MakeApp() {
        app.reset();
        app = std::make_unique<TestApp>();
        app->SetWorkingFolder(work.folder());
        if (!voterScreens) {
            for (int state : {CCastwellApp::kPollsOpen, CCastwellApp::kBallot, CCastwellApp::kExit,
                              CCastwellApp::kInstructions})
                app->SetViewFactory(state, [state](QWidget* parent) -> CFormView* { return new CStandInView(state, parent); });
        }
        app->SetClock([this] { return now; });
        app->SetLocalTime([] {
            std::tm t{};
            t.tm_year = 102;
            t.tm_mon = 2;
            t.tm_mday = 7;
            t.tm_hour = 14;
            t.tm_min = 5;
            t.tm_sec = 9;
            return t;
        });
        app->SetShutdownRunner([this] {
            ++shutdowns;
            return shutdownRefusal;
        });
        app->SetProgramExit([this] { ++programExits; });
        app->SetPinDialogRunner([this](QWidget*, const std::string&) {
            ++pinDialogs;
            return pinAnswer;
        });
        app->SetDocumentFactory([this] {
            auto doc = std::make_unique<CElectionDoc>();
            doc->SetPrompt([this](const std::string& text, int) -> int {
                questions.push_back(text);
                if (answers.empty())
                    return IDCANCEL;
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            });
            return doc;
        });
        // The audio ballot ends as a cast ballot does: exit screen, card out.
        app->SetAudioBallotRunner([this](CElectionDoc*) {
            ++audioBallots;
            app->EndBallot(false);
        });
        return *app;
    }

    // The terminal's system files (empty election database, style sheet,
    // workgroup file) from the build, and an empty medium folder.
    void InstallSystemFiles() {
        namespace fs = std::filesystem;
        fs::create_directories(work / "system");
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system" / name, work / "system" / name);
        fs::create_directories(work / "media");
    }

    // Generates the medium's election download from the election description
    // at source (a path in the source tree); the generator's exit status.
    int GenerateDownload(const char* source) {
        const std::string generate = std::string("'") + MARVESSA_BINARY_DIR + "/tools/electiongen/electiongen' --output '" +
                                     (work / "media" / "election.dld").string() + "' '" +
                                     testsupport::SourcePath(source).string() + "'";
        return std::system(generate.c_str());
    }

    // A new application object that opens the election found at start-up,
    // whose document fails the test on any question it asks.
    TestApp& MakeAppOnOpenElection() {
        TestApp& made = MakeApp();
        made.openElection = true;
        made.SetDocumentFactory([] {
            auto doc = std::make_unique<CElectionDoc>();
            doc->SetPrompt([](const std::string& text, int) {
                ADD_FAILURE() << "unexpected question: " << text;
                return IDCANCEL;
            });
            return doc;
        });
        return made;
    }

    // A started terminal (state 0) whose idle driver is stopped, so that the
    // test runs idle turns itself.
    TestApp& Started() {
        TestApp& started = MakeApp();
        EXPECT_TRUE(started.InitInstance(false));
        started.GetIdleDriver()->Stop();
        return started;
    }

    std::string ErrorLog() const {
        std::error_code error;
        if (!std::filesystem::exists(work / "ZTK.err", error))
            return {};
        return testsupport::ReadFileBytes(work / "ZTK.err");
    }

    std::unique_ptr<TestApp> app;
};

}  // namespace terminaltest
