#pragma once
// Plays wave clips held in memory, one at a time, on a device (ALSA on the
// terminal, a recording device in tests).
//
// Play without waiting hands the clip to a worker thread and returns at once;
// when the clip has played to its end, the end handler runs on the player's
// own thread (the thread that made it, the GUI thread) through a queued call.
// A clip that was stopped, or replaced by another Play, reports nothing: its
// queued call, if already on its way, is dropped. A device failure while the
// clip plays reaches the failure handler the same way.
//
// Play with the wait flag plays on the calling thread and returns when the
// clip has ended. Every clip is scaled by the process's wave output volume
// (WaveOutGetVolume) as it stands when the clip starts.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/WaveDevice.h"

class CWavePlayer : public QObject {
public:
    explicit CWavePlayer(std::shared_ptr<CWaveDevice> device, QObject* parent = nullptr);
    ~CWavePlayer() override;  // stops the clip playing, reporting nothing

    void SetEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }
    void SetFailureHandler(std::function<void(const std::string& detail)> handler) { m_onFailure = std::move(handler); }

    // Stops what plays, then plays a whole wave file. A file the parser
    // refuses: CSoundException playFailed; a device that cannot be opened for
    // it: openFailed; with wait, a failure while playing: playFailed.
    void Play(const std::vector<std::uint8_t>& waveFile, bool wait);

    // Stops the clip playing (if any) and waits until its worker has let go of
    // the device. Nothing is reported for it.
    void Stop();

    // True from a Play without waiting until its clip ended, failed or was stopped.
    bool IsPlaying() const { return m_playing; }

private:
    void Finished(std::uint64_t generation, bool ok, const std::string& failure);

    std::shared_ptr<CWaveDevice> m_device;
    std::function<void()> m_onEnd;
    std::function<void(const std::string&)> m_onFailure;
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::uint64_t m_generation = 0;  // changed on the player's thread only
    bool m_playing = false;
};
