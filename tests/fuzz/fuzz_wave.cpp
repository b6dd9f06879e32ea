// Reads arbitrary bytes as a wave file. A clip that is accepted must hold
// whole frames of an accepted format, and scaling it by a volume must keep
// its size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CWaveClip clip;
    std::string why;
    if (!ParseWaveFile(data, size, clip, &why)) {
        if (why.empty())
            __builtin_trap();
        return 0;
    }
    const CWaveFormat& f = clip.format;
    if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16))
        __builtin_trap();
    if (clip.samples.size() % static_cast<std::size_t>(f.BlockAlign()) != 0 || clip.samples.size() > size)
        __builtin_trap();
    const std::size_t before = clip.samples.size();
    ApplyWaveVolume(clip, size > 0 ? 0x12345678u ^ data[0] : 0x8000u);
    if (clip.samples.size() != before)
        __builtin_trap();
    return 0;
}
