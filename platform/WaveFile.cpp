/*
 * Turns the bytes of a wave file into a CWaveClip and scales a clip's samples by a volume word.
 * ParseWaveFile walks the chunks in one pass, and ParseFormat must accept the format before any
 * samples are taken, so the frame size is known and not zero by then. The process-wide volume is
 * only stored here; ApplyWaveVolume works on the word its caller passes.
 */
#include "platform/WaveFile.h"

#include <atomic>
#include <cstring>

namespace {

// Builds the value byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00
// 00 gives 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Returns false in every case, so a check can record its reason and fail in one statement.
bool Refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

bool ParseFormat(const std::uint8_t* body, std::uint32_t size, CWaveFormat& format, std::string* why) {
    if (size != 16 && size != 18)
        return Refuse(why, "the format chunk is not 16 or 18 bytes long");
    if (size == 18 && U16(body + 16) != 0)
        return Refuse(why, "the format chunk carries an extension");
    if (U16(body) != 1)
        return Refuse(why, "the samples are not PCM");
    format.channels = U16(body + 2);
    const std::uint32_t rate = U32(body + 4);
    const std::uint32_t byteRate = U32(body + 8);
    const std::uint16_t blockAlign = U16(body + 12);
    format.bitsPerSample = U16(body + 14);
    if (format.channels != 1 && format.channels != 2)
        return Refuse(why, "the clip has neither one nor two channels");
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return Refuse(why, "the samples are neither 8 nor 16 bits");
    if (rate < 1000 || rate > 192000)
        return Refuse(why, "the sample rate is out of range");
    format.sampleRate = static_cast<int>(rate);
    if (blockAlign != format.BlockAlign())
        return Refuse(why, "the block alignment does not match the channels and bits");
    // The limits above keep the product small, at most 192000 * 4 = 768000; 16-bit stereo at 44100
    // needs 176400.
    if (byteRate != rate * blockAlign)
        return Refuse(why, "the byte rate does not match the sample rate");
    return true;
}

std::atomic<std::uint32_t> g_volume{0xFFFFFFFFu};

}  // namespace

bool ParseWaveFile(const std::uint8_t* data, std::size_t size, CWaveClip& clip, std::string* why) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Refuse(why, "not a RIFF/WAVE file");
    if (U32(data + 4) != size - 8)
        return Refuse(why, "the RIFF size does not match the file's length");
    bool haveFormat = false;
    bool haveData = false;
    std::size_t at = 12;
    while (at < size) {
        if (size - at < 8)
            return Refuse(why, "a chunk header is cut short");
        const std::uint8_t* id = data + at;
        const std::uint32_t chunkSize = U32(data + at + 4);
        at += 8;
        // An odd chunk takes one more byte in the file: 5 bytes occupy 6. A pad byte missing at
        // the file's end therefore fails the next check.
        const std::size_t padded = static_cast<std::size_t>(chunkSize) + (chunkSize & 1);
        // Compares with what is left instead of adding to at, so a huge chunk size cannot overflow
        // the sum.
        if (padded > size - at)
            return Refuse(why, "a chunk runs past the end of the file");
        const std::uint8_t* body = data + at;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (haveFormat)
                return Refuse(why, "the format chunk appears twice");
            if (!ParseFormat(body, chunkSize, clip.format, why))
                return false;
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat)
                return Refuse(why, "the data chunk comes before the format chunk");
            if (haveData)
                return Refuse(why, "the data chunk appears twice");
            if (chunkSize % static_cast<std::uint32_t>(clip.format.BlockAlign()) != 0)
                return Refuse(why, "the data chunk holds a partial frame");
            // Copies chunkSize bytes, not padded, so the pad byte does not become a sample. An
            // empty data chunk gives an empty clip.
            clip.samples.assign(body, body + chunkSize);
            haveData = true;
        }
        at += padded;
    }
    if (!haveFormat)
        return Refuse(why, "the format chunk is missing");
    if (!haveData)
        return Refuse(why, "the data chunk is missing");
    return true;
}

bool WaveOutGetVolume(std::uint32_t* volume) {
    if (!volume)
        return false;
    *volume = g_volume.load();
    return true;
}

bool WaveOutSetVolume(std::uint32_t volume) {
    g_volume.store(volume);
    return true;
}

// Scales in place, so applying half volume twice leaves about a quarter.
void ApplyWaveVolume(CWaveClip& clip, std::uint32_t volume) {
    const std::int64_t levels[2] = {volume & 0xFFFF, volume >> 16};
    // Full volume leaves the samples untouched; for a mono clip the high word is ignored.
    if (levels[0] == 0xFFFF && (clip.format.channels == 1 || levels[1] == 0xFFFF))
        return;
    const int channels = clip.format.channels;
    if (clip.format.bitsPerSample == 8) {
        for (std::size_t i = 0; i < clip.samples.size(); ++i) {
            const std::int64_t level = levels[static_cast<int>(i % static_cast<std::size_t>(channels))];
            // Silence in unsigned 8-bit samples is 128, so the distance from it is scaled: 255 at
            // level 0x8000 gives 127 * 32768 / 65535 = 63, stored as 191.
            const std::int64_t centred = static_cast<std::int64_t>(clip.samples[i]) - 128;
            clip.samples[i] = static_cast<std::uint8_t>(centred * level / 0xFFFF + 128);
        }
        return;
    }
    for (std::size_t i = 0; i + 1 < clip.samples.size(); i += 2) {
        // i counts bytes, so i / 2 is the sample number, whose remainder picks the channel: in
        // stereo, bytes 0-1 use the left level and 2-3 the right.
        const std::int64_t level = levels[static_cast<int>((i / 2) % static_cast<std::size_t>(channels))];
        const std::int16_t sample = static_cast<std::int16_t>(clip.samples[i] | clip.samples[i + 1] << 8);
        // Division truncates toward zero: -20000 at level 0x8000 becomes -10000. No level exceeds
        // 0xFFFF, so the result still fits 16 bits.
        const auto scaled = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * level / 0xFFFF));
        clip.samples[i] = static_cast<std::uint8_t>(scaled & 0xFF);
        clip.samples[i + 1] = static_cast<std::uint8_t>(scaled >> 8);
    }
}
