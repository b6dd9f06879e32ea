// The audio ballot's dialog in the terminal: started by a voter's card with
// the audio mark, heard through the recording device, ended by casting or
// Cancel in every poll status, with the card calls the scripted reader logs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <map>

#include "OpenElectionFixture.h"
#include "RecordingWaveDevice.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/RedundantRecordFile.h"
#include "platform/DaoDatabase.h"
#include "platform/WaveFile.h"
#include "terminal/AudiraDlg.h"
#include "terminal/audio/AudioBallot.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

// Each test shares one recording device and one election. UseDialog installs the script, a card
// then starts it, and Press and Hear drive the open dialog from inside its own modal loop.
class AudiraDlgTest : public OpenElectionTest {
protected:
    void SetUp() override {
        OpenElectionTest::SetUp();
        // The volume outlives a test, and the silence test computes its expected value from full
        // volume, so each test starts and ends there.
        WaveOutSetVolume(0xFFFFFFFF);
    }
    void TearDown() override {
        WaveOutSetVolume(0xFFFFFFFF);
        OpenElectionTest::TearDown();
    }

    // Every prompt file in the main folder, each of its own length.
    void WritePrompts() {
        // The length is the clip's identity: 40, 42, 44 and so on. Two prompts of equal length
        // would be indistinguishable to Hear.
        std::size_t length = 40;
        for (const char* name : CAudioBallot::kPromptFiles) {
            testsupport::WriteFileBytes(work / "main" / name, WaveOfLength(length));
            m_names[length] = name;
            length += 2;
        }
    }

    // Runs the real dialog for each audio ballot, on the recording device;
    // script acts on it once it is open.
    void UseDialog(std::function<void(CAudiraDlg&)> script,
                   std::chrono::milliseconds silence = std::chrono::hours(1)) {
        // The runner is called after UseDialog has returned, so script and silence are captured by
        // value.
        app->SetAudioBallotRunner([this, script, silence](CElectionDoc* document) {
            // The default silence of an hour keeps replayed prompts out of the tests that do not
            // ask for them.
            CAudiraDlg dialog(document, nullptr, device, silence);
            dialogStateWhileOpen = -1;
            // The zero timer fires only once DoModal's event loop turns, so the script meets an
            // open dialog. References are fine here because DoModal blocks this frame, and
            // destroying the dialog drops both timers.
            QTimer::singleShot(0, &dialog, [&] {
                dialogStateWhileOpen = app->GetViewState();
                script(dialog);
            });
            // DoModal would otherwise block the test run forever if a script failed to close the
            // dialog.
            QTimer::singleShot(20000, &dialog, [&] {
                ADD_FAILURE() << "the dialog did not close";
                dialog.OnCancel();
            });
            dialog.DoModal();
        });
    }

    // Ends every clip as it plays until nothing plays; the names heard since
    // the last call.
    std::vector<std::string> Hear(CAudiraDlg& dialog) {
        for (int guard = 0; guard < 200 && dialog.Vote() && dialog.Vote()->IsPlaying(); ++guard) {
            if (!device->EndClip())
                break;
            // Measured after EndClip, so the wait below ends when a further clip is logged, when
            // playback stops, or after five seconds.
            const std::size_t before = device->Log().size();
            QElapsedTimer wait;
            wait.start();
            while (dialog.Vote()->IsPlaying() && device->Log().size() <= before && wait.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Clips logged before this call count too, such as those started by the dialog's opening.
        // A clip of unknown length becomes "?", so it still breaks an exact comparison.
        std::vector<std::string> names;
        const auto log = device->Log();
        for (std::size_t i = m_seen; i < log.size(); ++i) {
            auto found = m_names.find(log[i].clip.samples.size());
            names.push_back(found == m_names.end() ? "?" : found->second);
        }
        m_seen = log.size();
        return names;
    }

    // A key as the keypad sends it, then what the terminal says.
    std::vector<std::string> Press(CAudiraDlg& dialog, int qtKey, bool autoRepeat = false) {
        // The event carries no text, so only the key code can identify the key. sendEvent returns
        // after the dialog has handled it, so Hear sees the result.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(&dialog, &press);
        return Hear(dialog);
    }

    std::vector<CBallotRecord> StoredBallots() {
        std::vector<CBallotRecord> ballots;
        CElectionDoc* doc = app->GetDocument();
        // Records are numbered from 1, and the public count is the number of the last one.
        for (int n = 1; n <= doc->GetPublicCount(); ++n) {
            CBallotRecord ballot;
            doc->GetResultsFile()->ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
            ballots.push_back(ballot);
        }
        return ballots;
    }

    // Handed to every dialog, so the log survives the dialog and can still be checked after it
    // closes.
    std::shared_ptr<CRecordingWaveDevice> device = std::make_shared<CRecordingWaveDevice>();
    int dialogStateWhileOpen = -1;

private:
    std::map<std::size_t, std::string> m_names;
    // Position in the device's log up to which clips were already reported. It runs on across the
    // dialogs of one test, because the log does too.
    std::size_t m_seen = 0;
};

// One row of the table below: what the voter, card and terminal do, then what must be left behind.
// Rows run in order on the same election, so counts carry over from row to row.
struct EndCase {
    const char* name;
    int pollStatus;
    int cardType;
    // Zero leaves the reader's own answer in place; any other value is forced as the result of
    // DisableCard.
    std::int32_t disableResult;
    bool cancel;
    bool counterFails;  // the settings store cannot be read when the ballot is counted
    // Expected:
    int endState;
    // Ballots this row adds, 0 or 1, not the running total.
    int stored;
    std::vector<std::string> cardCalls;  // while the dialog ran
    bool announced;
    bool cancelledFlag;
    std::string lastError;
};

}  // namespace

TEST_F(AudiraDlgTest, EveryEndOfTheAudioBallotLeavesTheTerminalAsItMust) {
    const EndCase cases[] = {
        {"counting", 5, 0x21, 0, false, false, CCastwellApp::kExit, 1, {"DisableCard", "EjectCard"}, true, false, ""},
        {"test count: card untouched", 4, 0x21, 0, false, false, CCastwellApp::kExit, 1, {"EjectCard"}, true, false,
         ""},
        {"challenged card", 5, 0x31, 0, false, false, CCastwellApp::kExit, 1, {"DisableCard", "EjectCard"}, true,
         false, ""},
        {"card cannot be disabled", 5, 0x21, 231, false, false, CCastwellApp::kError, 0, {"DisableCard", "EjectCard"},
         false, true, "Error disabling passlet. "},
        {"counting ended", 6, 0x21, 0, false, false, CCastwellApp::kError, 0, {"EjectCard"}, false, true,
         "Error recording ballot: The polls are not open."},
        {"Cancel", 5, 0x21, 0, true, false, CCastwellApp::kExit, 0, {"EjectCard"}, false, true, ""},
        // Stored but not counted: the error screen stays, the card goes out once.
        {"counter cannot move", 4, 0x21, 0, false, true, CCastwellApp::kError, 1, {"EjectCard"}, false, false,
         "Error incrementing the protected counter #1015"},
    };
    PollsOpen(Sketch({"en"}));
    WritePrompts();
    CElectionDoc* doc = app->GetDocument();
    const fs::path store = registry.path() / "HKEY_LOCAL_MACHINE.json";
    const std::string settings = testsupport::ReadFileBytes(store);
    // Kept apart because the last row stores a ballot without counting it. After all rows stored
    // is 4 and counted is 3, so the protected count ends at 41 + 3 = 44.
    int stored = 0, counted = 0;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (doc->GetPollStatus() != c.pollStatus)
            doc->SetPollStatus(c.pollStatus);
        // Stays empty when the row cancels, which compares as not announced.
        std::vector<std::string> last;
        std::size_t callsBefore = 0;
        bool openAfterEnterAndEscape = false;
        // The script refers to this iteration's locals, so it must run before the iteration ends;
        // the OnIdle call below sees to that.
        UseDialog([&](CAudiraDlg& dialog) {
            // Taken with the dialog open, so the reader calls that brought the card in are left
            // out of the comparison.
            callsBefore = reader.calls.size();
            EXPECT_EQ(Hear(dialog).front(), "instructions.wav");
            // Neither Enter nor Escape acts on the dialog; an auto-repeated key is no key.
            Press(dialog, Qt::Key_Return);
            Press(dialog, Qt::Key_Escape);
            Press(dialog, Qt::Key_1, true);
            // Had the repeated 1 counted as a key, it would have made the choice and moved on to
            // the review.
            openAfterEnterAndEscape = dialog.isVisible() && dialog.Vote()->Ballot().CurrentRace() == 0 &&
                                      !dialog.Vote()->Ballot().IsReviewing();
            if (c.cancel) {
                qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDCANCEL))->click();
                return;
            }
            if (c.disableResult)
                reader.Force("DisableCard", c.disableResult);
            Press(dialog, Qt::Key_1);  // the first choice: the race is complete, its review follows
            // Casting takes two presses of 9: the first only brings the CastBallot prompt, the
            // second casts.
            EXPECT_EQ(Press(dialog, Qt::Key_9), std::vector<std::string>{"CastBallot.wav"});
            // Broken only between the two presses, so everything up to the cast still reads good
            // settings. The restore below comes before the checks and the next row.
            if (c.counterFails)
                testsupport::WriteFileBytes(store, "{ not json");
            last = Press(dialog, Qt::Key_9);
            testsupport::WriteFileBytes(store, settings);
        });
        // The row before ended on the exit or error screen, so the polls-open state and an empty
        // error are put back first.
        app->SetViewState(CCastwellApp::kPollsOpen);
        app->SetLastError("");
        reader.card = ScriptedCard{true, c.cardType, "4321", "9264", 0, -1, 1, 101, -1, {}};
        reader.card.registration = {"Doe", "Jane", "Q", "1970", "1 Main St", "Springfield", "IL", "62701"};
        // The dialog runs modally within this one idle turn, so the checks below see the ballot
        // already ended.
        app->OnIdle(0);

        EXPECT_EQ(dialogStateWhileOpen, CCastwellApp::kPollsOpen);
        EXPECT_TRUE(openAfterEnterAndEscape);
        EXPECT_EQ(app->GetViewState(), c.endState);
        EXPECT_EQ(app->GetLastError(), c.lastError);
        EXPECT_EQ(app->IsBallotCancelled(), c.cancelledFlag);
        // The slice runs to the end of the log, so a second eject made after the dialog closed
        // would fail the row too.
        EXPECT_EQ(std::vector<std::string>(reader.calls.begin() + static_cast<long>(callsBefore), reader.calls.end()),
                  c.cardCalls);
        EXPECT_EQ(last == std::vector<std::string>{"VoteRecorded.wav"}, c.announced);
        stored += c.stored;
        counted += c.counterFails ? 0 : c.stored;
        EXPECT_EQ(doc->GetPublicCount(), stored);
        EXPECT_EQ(app->GetProtectedCount(), 41 + counted);
        if (c.stored) {
            const CBallotRecord ballot = StoredBallots().back();
            // 0x31 & 0x10 is 0x10, a challenged card; 0x21 & 0x10 is 0. Only a challenged ballot
            // may carry the voter's serial and registration text; an ordinary one must hold
            // nothing that leads back to the voter.
            const bool challenged = (c.cardType & 0x10) != 0;
            EXPECT_EQ(ballot.BallotID, 1);
            EXPECT_EQ(ballot.flags, challenged ? 3 : 0);
            EXPECT_EQ(ballot.voterSerial, challenged ? 4321 : 0);
            EXPECT_EQ(ballot.challengedVoterText, challenged ? app->GetCardInfo()->RegText : "");
            // Reading vote bits moves the record's cursors, so a copy is used. Key 1 took the
            // first of two choices: the first bit is set, the second clear.
            CBallotRecord bits = ballot;
            bits.ResetCursors();
            EXPECT_TRUE(bits.NextVoteBit());
            EXPECT_FALSE(bits.NextVoteBit());
        }
    }
}

TEST_F(AudiraDlgTest, ABallotThatCannotLoadEndsOnTheErrorScreenWithOneEject) {
    PollsOpen(Sketch({"en"}));
    WritePrompts();
    int exitScreens = 0;
    // Counting the screens built catches an exit screen shown only briefly, which the final view
    // state would hide.
    app->SetViewFactory(CCastwellApp::kExit, [&](QWidget* parent) -> CFormView* {
        ++exitScreens;
        return new CStandInView(CCastwellApp::kExit, parent);
    });
    // Dropped after the polls are open, so opening succeeds and only loading the ballot fails.
    app->GetDocument()->GetDatabase()->Execute("DROP VIEW [IssuesForBallot]");
    UseDialog([](CAudiraDlg& dialog) {
        ADD_FAILURE() << "the dialog opened";
        dialog.OnCancel();
    });
    InsertVoterCard(0x21);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
    // Only the start is compared, since the rest of the text comes from the failure underneath.
    EXPECT_EQ(app->GetLastError().rfind("Error loading the audio ballot: ", 0), 0u) << app->GetLastError();
    EXPECT_EQ(reader.Count("EjectCard"), 1);
    EXPECT_EQ(exitScreens, 0);
    EXPECT_TRUE(device->Log().empty());
}

TEST_F(AudiraDlgTest, TheIdleCardRulesDoNotRunWhileTheDialogIsOpen) {
    PollsOpen(Sketch({"en"}));
    WritePrompts();
    int dialogs = 0;
    int pollsWhileOpen = -1;
    UseDialog([&](CAudiraDlg& dialog) {
        ++dialogs;
        Hear(dialog);
        // The card is still in: an idle turn now would start a second audio
        // ballot. The idle driver's timers fire inside the dialog's loop.
        const int polls = reader.Count("PLIsCardInserted");
        // Both ways to an idle turn are tried: the driver's timers, given 200 ms of event
        // processing below, and a direct call.
        app->GetIdleDriver()->Start();
        app->GetIdleDriver()->RunTurn();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollsWhileOpen = reader.Count("PLIsCardInserted") - polls;
        // Stopped before the dialog closes, so no timed turn follows it and disturbs the counts.
        app->GetIdleDriver()->Stop();
        dialog.OnCancel();
    });
    InsertVoterCard(0x21);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(pollsWhileOpen, 0);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kExit);
}

TEST_F(AudiraDlgTest, SilenceReplaysThePromptsAndAVolumeKeyStopsTheTimer) {
    PollsOpen(Sketch({"en"}));
    WritePrompts();
    std::vector<std::string> heard, replayed;
    // Both start opposite to the expected value, so a script that never ran fails the test.
    bool timerAfterPrompts = false, timerAfterVolumeKey = true;
    std::uint32_t volume = 0;
    UseDialog(
        [&](CAudiraDlg& dialog) {
            heard = Hear(dialog);
            timerAfterPrompts = dialog.IsSilenceTimerRunning();
            // The silence passes: the race's prompts are heard again from the first.
            QElapsedTimer wait;
            wait.start();
            // The silence here is 30 ms; five seconds is only the limit for a slow machine.
            while (!dialog.Vote()->IsPlaying() && wait.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            replayed = Hear(dialog);
            // At full volume this must change nothing, so the single step down by the next key
            // gives 65535 - 4096 = 61439 in the low word.
            Press(dialog, Qt::Key_Slash);  // '#' louder... at the top already
            Press(dialog, Qt::Key_Asterisk);
            timerAfterVolumeKey = dialog.IsSilenceTimerRunning();
            WaveOutGetVolume(&volume);
            dialog.OnCancel();
        },
        std::chrono::milliseconds(30));
    InsertVoterCard(0x21);
    // The replay is the first hearing without instructions.wav: five clips instead of six.
    const std::vector<std::string> racePrompts = {"Press1.wav", "ToVoteFor.wav", "Press2.wav", "ToVoteFor.wav",
                                                  "RaceInstructions.wav"};
    EXPECT_EQ(heard, (std::vector<std::string>{"instructions.wav", "Press1.wav", "ToVoteFor.wav", "Press2.wav",
                                               "ToVoteFor.wav", "RaceInstructions.wav"}));
    EXPECT_TRUE(timerAfterPrompts);
    EXPECT_EQ(replayed, racePrompts);
    EXPECT_FALSE(timerAfterVolumeKey);
    EXPECT_EQ(volume & 0xFFFF, 0xFFFFu - 4096);
}

TEST_F(AudiraDlgTest, AMissingPromptFileIsAnAudioErrorThatClosesTheDialog) {
    PollsOpen(Sketch({"en"}));  // no prompt files in the main folder
    // The script does nothing because the audio error must close the dialog by itself; otherwise
    // the 20-second timer reports a failure.
    UseDialog([](CAudiraDlg&) {});
    InsertVoterCard(0x21);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
    EXPECT_EQ(app->GetLastError(), "Error playing audio.");
    EXPECT_EQ(reader.Count("EjectCard"), 1);  // the fatal path's; the dialog ejects nothing more
    EXPECT_EQ(app->GetDocument()->GetPublicCount(), 0);
}

TEST_F(AudiraDlgTest, KeysOfTheKeypad) {
    const std::vector<std::pair<int, char>> keys = {{Qt::Key_0, '0'}, {Qt::Key_7, '7'},        {Qt::Key_9, '9'},
                                                    {Qt::Key_Asterisk, '*'}, {Qt::Key_NumberSign, '#'}, {Qt::Key_Slash, '/'},
                                                    {Qt::Key_Escape, 0},  {Qt::Key_Return, 0},     {Qt::Key_A, 0}};
    // A result of 0 means the key is not on the keypad, which is how Enter and Escape are told
    // apart from voting keys.
    for (const auto& [key, character] : keys)
        EXPECT_EQ(CAudiraDlg::KeyCharacter(key), character) << key;

    // Built without a document and never run modally: enough to check its texts and draw it, since
    // grab renders a widget that is not shown.
    CAudiraDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Audira");
    EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(&dialog, CAudiraDlg::IDC_FEATURE))->text(),
              "Audio voting for voters with impaired sight");
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(testsupport::ArtifactPath("terminal/audira-dialog.png").string())));
}
