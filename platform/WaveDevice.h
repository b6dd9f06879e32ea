#pragma once
// Where wave clips are heard: a device opened for one clip's format, which
// then plays that clip's frames. The ALSA device is the terminal's; tests put
// a recording device in its place.

#include <atomic>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "platform/WaveFile.h"

// A failure of the wave output: the device could not be opened for the
// clip's format (openFailed), or playing failed (playFailed, also a clip
// that is not a wave file the parser accepts).
class CSoundException : public CException {
public:
    enum Cause { openFailed = 1, playFailed = 2 };
    CSoundException(Cause cause, std::string detail) : m_cause(cause), m_detail(std::move(detail)) {}

    Cause GetCause() const { return m_cause; }
    std::string GetMessage() const override { return m_detail; }

private:
    Cause m_cause;
    std::string m_detail;
};

// One opened output, for one clip.
class CWaveOutput {
public:
    virtual ~CWaveOutput() = default;
    // Plays the clip to its end and returns true, or returns false as soon as
    // stop is seen set (what was queued is dropped). May run on any one
    // thread. A failure of the device: CSoundException playFailed.
    virtual bool Play(const CWaveClip& clip, const std::atomic<bool>& stop) = 0;
};

class CWaveDevice {
public:
    virtual ~CWaveDevice() = default;
    // Opens the output for a format; CSoundException openFailed when it
    // cannot be opened or does not take the format.
    virtual std::unique_ptr<CWaveOutput> Open(const CWaveFormat& format) = 0;
};

// The ALSA PCM device of the given name ("default", "null", "hw:0,0", ...).
std::shared_ptr<CWaveDevice> MakeAlsaWaveDevice(const std::string& deviceName);
