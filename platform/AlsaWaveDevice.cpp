// The wave output on ALSA: a playback PCM opened per clip with the clip's own
// format (ALSA converts and resamples where the hardware needs it), frames
// written a period at a time so that a stop is seen within one period.

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/WaveDevice.h"

namespace {

// How much sound ALSA keeps queued ahead; also the longest a stop waits.
constexpr unsigned kLatencyMicroseconds = 100000;

std::string AlsaText(const std::string& what, int code) {
    return what + ": " + snd_strerror(code);
}

// Owns one PCM handle, opened and configured in the constructor and closed in the destructor.
class CAlsaWaveOutput : public CWaveOutput {
public:
    CAlsaWaveOutput(const std::string& deviceName, const CWaveFormat& format) {
        int rc = snd_pcm_open(&m_pcm, deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
        if (rc < 0) {
            m_pcm = nullptr;
            throw CSoundException(CSoundException::openFailed, AlsaText("cannot open " + deviceName, rc));
        }
        // Samples of 8 bits are unsigned and those of 16 bits signed, as in wave data; any width
        // other than 8 is played as 16 bits.
        const snd_pcm_format_t sampleFormat = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        // The 1 before the latency lets ALSA resample when the device lacks the clip's rate.
        rc = snd_pcm_set_params(m_pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                                static_cast<unsigned>(format.channels), static_cast<unsigned>(format.sampleRate),
                                1, kLatencyMicroseconds);
        if (rc < 0) {
            // Closed by hand, because the destructor does not run when the constructor throws.
            snd_pcm_close(m_pcm);
            m_pcm = nullptr;
            throw CSoundException(CSoundException::openFailed, AlsaText("cannot set the clip's format", rc));
        }
    }
    ~CAlsaWaveOutput() override {
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }

    // Returns true when the clip has played to its end and false when stop cut it short; a device
    // failure throws. The samples must hold FrameCount() whole frames, since they are passed to
    // ALSA without a copy.
    bool Play(const CWaveClip& clip, const std::atomic<bool>& stop) override {
        const std::size_t frameBytes = static_cast<std::size_t>(clip.format.BlockAlign());
        const snd_pcm_uframes_t total = clip.FrameCount();
        // A fiftieth of a second, 882 frames at 44100 Hz. The minimum of 1 keeps the loop moving
        // for rates below 50, where the division gives 0.
        const snd_pcm_uframes_t chunk = std::max<snd_pcm_uframes_t>(1, static_cast<snd_pcm_uframes_t>(clip.format.sampleRate) / 50);
        snd_pcm_uframes_t written = 0;
        while (written < total) {
            if (stop.load())
                return Drop();
            const snd_pcm_uframes_t count = std::min(chunk, total - written);
            // The offset is in bytes but the count in frames: with 4-byte frames, 882 written
            // frames put the next chunk at byte 3528.
            snd_pcm_sframes_t rc = snd_pcm_writei(m_pcm, clip.samples.data() + written * frameBytes, count);
            // Recovers from an underrun or a suspend without printing a message. Success gives 0,
            // so written stays put and the same chunk is tried again.
            if (rc < 0)
                rc = snd_pcm_recover(m_pcm, static_cast<int>(rc), 1);
            if (rc < 0)
                throw CSoundException(CSoundException::playFailed, AlsaText("cannot write to the device", static_cast<int>(rc)));
            // ALSA may take fewer frames than offered; the next round starts after those it took.
            written += static_cast<snd_pcm_uframes_t>(std::max<snd_pcm_sframes_t>(rc, 0));
        }
        // Let what is queued play out, still watching for a stop.
        snd_pcm_nonblock(m_pcm, 1);
        for (;;) {
            if (stop.load())
                return Drop();
            // In non-blocking mode this returns -EAGAIN while sound is still queued, so the loop
            // can look at stop between calls.
            const int rc = snd_pcm_drain(m_pcm);
            if (rc == 0)
                return true;
            if (rc != -EAGAIN)
                throw CSoundException(CSoundException::playFailed, AlsaText("cannot finish the clip", rc));
            // A short pause between polls, so that waiting for the end does not keep a processor
            // busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    // Throws away the queued sound at once instead of playing it out, and returns false as Play's
    // result for a stop.
    bool Drop() {
        snd_pcm_drop(m_pcm);
        return false;
    }

    snd_pcm_t* m_pcm = nullptr;
};

// Keeps only the device name; the device itself is opened by Open, so a bad name shows up there as
// an exception.
class CAlsaWaveDevice : public CWaveDevice {
public:
    explicit CAlsaWaveDevice(std::string name) : m_name(std::move(name)) {}
    std::unique_ptr<CWaveOutput> Open(const CWaveFormat& format) override {
        return std::make_unique<CAlsaWaveOutput>(m_name, format);
    }

private:
    std::string m_name;
};

}  // namespace

std::shared_ptr<CWaveDevice> MakeAlsaWaveDevice(const std::string& deviceName) {
    return std::make_shared<CAlsaWaveDevice>(deviceName);
}
