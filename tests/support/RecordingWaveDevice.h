#pragma once
// A wave device for tests: it logs every clip it is given and plays each one
// until the test gives the cue (EndClip) or the player stops it. A clip played
// on the thread that made the device (the player's wait flag) ends at once,
// since nobody could give the cue meanwhile.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/WaveDevice.h"

class CRecordingWaveDevice : public CWaveDevice {
public:
    struct Entry {
        CWaveClip clip;          // as handed to the device (volume applied)
        bool waited = false;     // played with the wait flag
        bool stopped = false;    // the player stopped it before its end
    };

    std::unique_ptr<CWaveOutput> Open(const CWaveFormat& format) override;

    // Every clip so far, in order.
    std::vector<Entry> Log() const;
    void ClearLog();

    // Waits up to the time-out for a clip to be playing (not yet cued), then
    // ends it. False when none was playing in time.
    bool EndClip(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // True while a clip waits for its cue.
    bool IsPlaying() const;

    // The next Open fails (openFailed), once.
    void FailNextOpen() { m_failNextOpen = true; }

private:
    class Output;
    bool PlayClip(const CWaveClip& clip, const std::atomic<bool>& stop);

    const std::thread::id m_owner = std::this_thread::get_id();
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_log;
    bool m_playing = false;
    bool m_cued = false;
    bool m_failNextOpen = false;
};
