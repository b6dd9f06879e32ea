/*
 * Plays clips without sound, by logging them and holding the playing thread until a cue or a stop.
 * Open hands out an Output that passes its clips to PlayClip on the device, which must therefore
 * outlive it. PlayClip and EndClip meet over m_playing and m_cued, both guarded by m_mutex and
 * announced through m_changed.
 */
#include "RecordingWaveDevice.h"

class CRecordingWaveDevice::Output : public CWaveOutput {
public:
    explicit Output(CRecordingWaveDevice& device) : m_device(device) {}
    bool Play(const CWaveClip& clip, const std::atomic<bool>& stop) override { return m_device.PlayClip(clip, stop); }

private:
    CRecordingWaveDevice& m_device;
};

std::unique_ptr<CWaveOutput> CRecordingWaveDevice::Open(const CWaveFormat&) {
    if (m_failNextOpen) {
        m_failNextOpen = false;
        throw CSoundException(CSoundException::openFailed, "the recording device refused to open");
    }
    return std::make_unique<Output>(*this);
}

bool CRecordingWaveDevice::PlayClip(const CWaveClip& clip, const std::atomic<bool>& stop) {
    std::unique_lock lock(m_mutex);
    const bool waited = std::this_thread::get_id() == m_owner;
    m_log.push_back({clip, waited, false});
    if (waited)
        return true;
    const std::size_t index = m_log.size() - 1;
    m_playing = true;
    m_cued = false;
    m_changed.notify_all();
    // The stop flag is set without the lock, so look at it often.
    while (!m_cued && !stop.load())
        m_changed.wait_for(lock, std::chrono::milliseconds(2));
    // Read before the flags are reset. A cue wins over a stop flag raised at the same time, and
    // the clip is then not logged as stopped.
    const bool ended = m_cued;
    m_playing = false;
    m_cued = false;
    if (!ended)
        m_log[index].stopped = true;
    m_changed.notify_all();
    return ended;
}

std::vector<CRecordingWaveDevice::Entry> CRecordingWaveDevice::Log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

void CRecordingWaveDevice::ClearLog() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

bool CRecordingWaveDevice::EndClip(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // A cue not yet taken up makes a second call wait for the next clip, so one call ends one
    // clip.
    if (!m_changed.wait_for(lock, timeout, [this] { return m_playing && !m_cued; }))
        return false;
    m_cued = true;
    m_changed.notify_all();
    return true;
}

bool CRecordingWaveDevice::IsPlaying() const {
    std::lock_guard lock(m_mutex);
    return m_playing && !m_cued;
}
