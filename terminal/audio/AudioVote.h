#pragma once
// The audio ballot's dialog without its window: it starts the vote, takes the
// keypad's keys, hears from the player when a clip has ended, keeps the
// silence timer, and ends the vote (stop, exit screen, eject). The dialog
// forwards its key-down messages (every one of them, so that neither Escape
// nor Enter acts), its timer and its close and Cancel to this object.
//
//   Start()           on opening: ballot-cancelled flag set, ballot loaded, event 1
//   OnKeyDown(c, n)   a key with its repeat count; only n == 1 counts; '/' is '#'
//   OnSilence()       the silence timer expired: the queue is heard again, once
//   Close()           after recording, the window close and Cancel: stop and eject
//
// How the dialog (dialog 517, "Audira") is to use it: it makes the vote with
// the document, itself as the host (the application's ReportFatalError,
// IncrementProtectedCounter, SetBallotCancelled and card reader slot; view
// state 4 with the 5-second exit deadline for SelectExitScreen; and for
// CloseAudioBallot a *queued* close of its own window, since the request comes
// from inside a key's handling), a CQtSilenceTimer calling OnSilence, and
// MakeAlsaWaveDevice(AudioDeviceName()). OnInitDialog calls Start with the
// application's ballot id and ballot language and the card's levels, ID and
// registration text; an event filter hands every key-down to OnKeyDown with
// the key's unshifted character and its auto-repeat state (repeat count 1 for
// a fresh press) and swallows it; the window close and the Cancel button call
// Close and end the dialog. When it ends, FatalErrorReported() tells whether
// the terminal stays on the error screen.

#include <chrono>
#include <memory>
#include <string>

#include "terminal/audio/AudioBallot.h"
#include "terminal/audio/AudioBallotHost.h"

class CElectionDoc;
class CWaveDevice;
class CWavePlayer;

// The dialog's repeating timer (a QTimer in the dialog, a fake clock in tests).
class CSilenceTimer {
public:
    virtual ~CSilenceTimer() = default;
    virtual void Start(std::chrono::milliseconds interval) = 0;
    virtual void Stop() = 0;
};

class CAudioVote {
public:
    static constexpr std::chrono::milliseconds kSilence{10000};

    // Plays on device; prompt files from mainFolder (ending with '/').
    CAudioVote(CElectionDoc& document, CAudioBallotHost& host, CSilenceTimer& timer,
               std::shared_ptr<CWaveDevice> device, const std::string& mainFolder,
               std::chrono::milliseconds silence = kSilence);
    ~CAudioVote();
    CAudioVote(const CAudioVote&) = delete;
    CAudioVote& operator=(const CAudioVote&) = delete;

    // Database errors while loading are thrown to the dialog.
    void Start(const CAudioVoter& voter);
    void OnKeyDown(char key, int repeatCount);
    void OnSilence();
    void Close();

    // True once a fatal error was reported while the vote ran.
    bool FatalErrorReported() const { return m_fatal; }
    // True while a clip plays without waiting (its end not yet handled).
    bool IsPlaying() const;
    CAudioBallot& Ballot() { return *m_ballot; }

private:
    class HostFilter;
    void OnClipEnded();

    CElectionDoc& m_document;
    CAudioBallotHost& m_host;
    CSilenceTimer& m_timer;
    std::chrono::milliseconds m_silence;
    bool m_fatal = false;
    bool m_closed = false;
    std::unique_ptr<HostFilter> m_filter;
    std::unique_ptr<CWavePlayer> m_player;
    std::unique_ptr<CAudioBallot> m_ballot;
};
