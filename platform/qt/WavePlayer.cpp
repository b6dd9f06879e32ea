/*
 * Plays one wave clip at a time, on the caller's thread or on a worker. The worker never calls the
 * callbacks itself: it queues Finished to the player's thread, whose event loop must run for them
 * to arrive. A generation number ties each queued result to its clip.
 */
#include "platform/qt/WavePlayer.h"

#include <QMetaObject>

CWavePlayer::CWavePlayer(std::shared_ptr<CWaveDevice> device, QObject* parent)
    : QObject(parent), m_device(std::move(device)) {}

CWavePlayer::~CWavePlayer() {
    Stop();
}

void CWavePlayer::Stop() {
    ++m_generation;  // a queued end of the old clip no longer counts
    m_playing = false;
    if (m_stop)
        m_stop->store(true);
    // The worker uses this object, so it must end first; assigning to a std::thread still joinable
    // would terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    m_stop.reset();
}

void CWavePlayer::Play(const std::vector<std::uint8_t>& waveFile, bool wait) {
    Stop();
    CWaveClip clip;
    std::string why;
    if (!ParseWaveFile(waveFile, clip, &why))
        throw CSoundException(CSoundException::playFailed, why);
    std::uint32_t volume = 0xFFFFFFFFu;
    if (WaveOutGetVolume(&volume))
        ApplyWaveVolume(clip, volume);
    std::unique_ptr<CWaveOutput> output = m_device->Open(clip.format);
    // Played here, the clip cannot be stopped, calls no callback, and passes its exceptions to the
    // caller.
    if (wait) {
        std::atomic<bool> never{false};
        output->Play(clip, never);
        return;
    }
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_playing = true;
    const std::uint64_t generation = m_generation;
    m_worker = std::thread([this, generation, stop = m_stop, output = std::move(output), clip = std::move(clip)]() {
        bool ended = false;
        std::string failure;
        try {
            ended = output->Play(clip, *stop);
        } catch (const CException& e) {
            failure = e.GetMessage().empty() ? std::string("playing failed") : e.GetMessage();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!ended && failure.empty())
            return;  // stopped: nothing to report
        // Dropped with the player if it goes away first.
        QMetaObject::invokeMethod(
            this, [this, generation, ended, failure] { Finished(generation, ended, failure); }, Qt::QueuedConnection);
    });
}

void CWavePlayer::Finished(std::uint64_t generation, bool ok, const std::string& failure) {
    // A clip started at generation 5 and then stopped leaves 6 here, so its late result is
    // dropped.
    if (generation != m_generation)
        return;  // stopped or replaced since
    if (m_worker.joinable())
        m_worker.join();
    // Cleared before the callbacks, so that one of them may start the next clip.
    m_stop.reset();
    m_playing = false;
    if (ok) {
        if (m_onEnd)
            m_onEnd();
    } else if (m_onFailure) {
        m_onFailure(failure);
    }
}
