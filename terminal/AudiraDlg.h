#pragma once
// The audio ballot's dialog (dialog 517, "Audira"): while it is open a voter
// who cannot see the screen votes by spoken prompts and the keypad. It runs
// the audio vote (CAudioVote) for the card in the reader, takes every key
// itself (digits, '*', '#', and '/' as '#'; an auto-repeated key does not
// count; Escape and Enter never act on the dialog), keeps the 10-second
// silence timer (timer 111), and ends with the exit screen and the card
// ejected: after the ballot was recorded, on its window's close, or on
// Cancel (the ballot-cancelled flag then stays set and nothing is stored).
//
// The view state stays what it was while the dialog is open, and the idle
// card rules do not run: the dialog is modal. A fatal error reported while it
// runs leaves the terminal on the error screen and closes the dialog: a
// silent ballot that only a sighted person could close helps nobody.

#include <QDialog>
#include <chrono>
#include <memory>

#include "terminal/audio/AudioBallotHost.h"
#include "terminal/audio/AudioVote.h"
#include "terminal/audio/QtSilenceTimer.h"

class CElectionDoc;
class CWaveDevice;

class CAudiraDlg : public QDialog, private CAudioBallotHost {
public:
    enum { IDD = 517, IDC_FRAME = 1000, IDC_MAKER = 1001, IDC_FEATURE = 1002 };
    static constexpr int kSilenceTimerId = 111;

    // Plays on device; by default on the ALSA device of the AudioDevice setting.
    CAudiraDlg(CElectionDoc* document, QWidget* parent = nullptr, std::shared_ptr<CWaveDevice> device = nullptr,
               std::chrono::milliseconds silence = CAudioVote::kSilence);
    ~CAudiraDlg() override;

    // Starts the vote: the ballot-cancelled flag set, the ballot loaded for the
    // card in the reader, the instructions played. A ballot that cannot be
    // loaded is reported as a fatal error and the dialog closes.
    void OnInitDialog();
    // A key as the keypad sends it: its character (already unshifted) and
    // repeat count.
    void OnKeyDown(char key, int repeatCount);
    void OnTimer();
    // The window's close message: stop, exit screen, card out; IDOK.
    void OnClose();
    // The Cancel button: the same, IDCANCEL.
    void OnCancel();
    // Runs the dialog modally; callers ignore the result.
    int DoModal();

    CAudioVote* Vote() const { return m_vote.get(); }
    bool IsSilenceTimerRunning() const { return m_timer.IsActive(); }

    // The key character of a key event, or 0 for a key the keypad does not have.
    static char KeyCharacter(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // CAudioBallotHost: the terminal around the vote.
    void ReportFatalError(const std::string& text) override;
    bool IncrementProtectedCounter() override;
    void SetBallotCancelled(bool cancelled) override;
    std::int32_t* CardReader() override;
    void SelectExitScreen() override;
    void CloseAudioBallot() override;

    void End(int result);
    void FailToStart(const std::string& text);

    CElectionDoc* m_document;
    std::shared_ptr<CWaveDevice> m_device;
    std::chrono::milliseconds m_silence;
    CQtSilenceTimer m_timer{[this] { OnTimer(); }};
    std::unique_ptr<CAudioVote> m_vote;
    char m_lastKey = 0;
    bool m_ended = false;
};
