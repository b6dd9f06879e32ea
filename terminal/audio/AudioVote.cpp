/*
 * Turns keys, silence and clip ends into events for the ballot engine and keeps the silence timer
 * between them. An accepted key, a silence or a clip end first stops the timer; it starts again
 * only when the engine answers 0 to a silence or a clip end. The engine reaches the host through a
 * filter that notes failures in m_fatal, which Close consults before it ejects the card.
 */
#include "terminal/audio/AudioVote.h"

#include "cardlib/client/CardCalls.h"
#include "platform/qt/WavePlayer.h"

// Passes the ballot's calls on to the host, noting a fatal error on the way.
class CAudioVote::HostFilter : public CAudioBallotHost {
public:
    HostFilter(CAudioVote& vote, CAudioBallotHost& host) : m_vote(vote), m_host(host) {}
    void ReportFatalError(const std::string& text) override {
        // Set before the host is told, so a Close run while the host handles the error already
        // finds the vote failed.
        m_vote.m_fatal = true;
        m_vote.m_timer.Stop();
        m_host.ReportFatalError(text);
    }
    bool IncrementProtectedCounter() override {
        if (m_host.IncrementProtectedCounter())
            return true;
        m_vote.m_fatal = true;
        m_vote.m_timer.Stop();
        return false;
    }
    void SetBallotCancelled(bool cancelled) override { m_host.SetBallotCancelled(cancelled); }
    std::int32_t* CardReader() override { return m_host.CardReader(); }
    void SelectExitScreen() override { m_host.SelectExitScreen(); }
    void CloseAudioBallot() override { m_host.CloseAudioBallot(); }

private:
    CAudioVote& m_vote;
    CAudioBallotHost& m_host;
};

// The ballot keeps references to the filter and the player; declared after both in the class, it
// is built last and destroyed first.
CAudioVote::CAudioVote(CElectionDoc& document, CAudioBallotHost& host, CSilenceTimer& timer,
                       std::shared_ptr<CWaveDevice> device, const std::string& mainFolder,
                       std::chrono::milliseconds silence)
    : m_document(document), m_host(host), m_timer(timer), m_silence(silence),
      m_filter(std::make_unique<HostFilter>(*this, host)),
      m_player(std::make_unique<CWavePlayer>(std::move(device))),
      m_ballot(std::make_unique<CAudioBallot>(*m_filter, *m_player, mainFolder)) {
    m_player->SetEndHandler([this] { OnClipEnded(); });
    m_player->SetFailureHandler([this](const std::string&) { m_ballot->OnPlayFailure(); });
}

CAudioVote::~CAudioVote() {
    // The timer is not owned and could otherwise still expire after the vote is gone.
    m_timer.Stop();
    m_player->Stop();
}

bool CAudioVote::IsPlaying() const {
    return m_player->IsPlaying();
}

void CAudioVote::Start(const CAudioVoter& voter) {
    m_host.SetBallotCancelled(true);
    m_ballot->LoadBallot(m_document, voter);
    m_ballot->OnEvent(1);
}

void CAudioVote::OnKeyDown(char key, int repeatCount) {
    if (repeatCount != 1 || m_closed)
        return;
    if (key == '/')
        key = '#';
    if (!((key >= '0' && key <= '9') || key == '*' || key == '#'))
        return;
    m_timer.Stop();
    m_ballot->OnEvent(key);
}

// The silence is heard once: the prompts replayed, and the timer starts again
// only when they have played out (a clip longer than the silence would
// otherwise restart them over and over).
void CAudioVote::OnSilence() {
    m_timer.Stop();
    if (m_closed)
        return;
    if (m_ballot->OnEvent(-1) == 0 && !m_fatal && !m_closed)
        m_timer.Start(m_silence);
}

void CAudioVote::OnClipEnded() {
    m_timer.Stop();
    // Both flags are read after OnEvent because the event itself may report a fatal error or lead
    // to Close.
    if (m_ballot->OnEvent(0) == 0 && !m_fatal && !m_closed)
        m_timer.Start(m_silence);
}

void CAudioVote::Close() {
    if (m_closed)
        return;
    // Set first, so that a second close does not eject again and a late clip end does not restart
    // the timer.
    m_closed = true;
    m_timer.Stop();
    m_ballot->StopAudio();
    if (m_fatal)
        return;  // the error screen stays and the card is already out
    m_host.SelectExitScreen();
    if (CardCalls().EjectCard(m_host.CardReader()) != 0) {
        m_fatal = true;
        m_host.ReportFatalError("Error ejecting passlet. ");
    }
}
