#pragma once
// Wave clips held in memory: the RIFF/WAVE file layout the audio prompts use,
// read strictly, and the output volume that scales every clip played.
//
// Accepted layout (little-endian throughout):
//
//   "RIFF" <u32 size> "WAVE"        size = the file's length - 8, exactly
//   chunks, each "<id>" <u32 size> <size bytes> [one pad byte when size is odd]
//     "fmt "  exactly once, before "data": 16 bytes (or 18 with a zero
//             extension size): format tag 1 (PCM), channels 1 or 2, sample
//             rate 1000..192000, byte rate = rate x block align, block align
//             = channels x bits / 8, bits per sample 8 (unsigned) or 16
//             (signed)
//     "data"  exactly once: a whole number of frames
//     any other chunk is skipped
//
// Every chunk must lie wholly inside the RIFF body. Anything else is refused
// with a reason; the player reports such a clip as a play failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CWaveFormat {
    int channels = 1;
    int sampleRate = 8000;
    int bitsPerSample = 8;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    bool operator==(const CWaveFormat&) const = default;
};

struct CWaveClip {
    CWaveFormat format;
    std::vector<std::uint8_t> samples;  // interleaved frames as stored

    std::size_t FrameCount() const { return samples.size() / static_cast<std::size_t>(format.BlockAlign()); }
};

// Reads a whole wave file. Returns false with the reason in *why (when given)
// for anything outside the layout above; clip is then unspecified.
bool ParseWaveFile(const std::uint8_t* data, std::size_t size, CWaveClip& clip, std::string* why = nullptr);
inline bool ParseWaveFile(const std::vector<std::uint8_t>& bytes, CWaveClip& clip, std::string* why = nullptr) {
    return ParseWaveFile(bytes.data(), bytes.size(), clip, why);
}

// The wave output volume, one 16-bit level per channel: the low word is the
// left channel, the high word the right (0xFFFF full, 0 silent). It belongs
// to the process, starts at full on both channels and keeps its value until
// changed, for every clip played afterwards. Returns true (the stand-in has
// no device that could refuse).
bool WaveOutGetVolume(std::uint32_t* volume);
bool WaveOutSetVolume(std::uint32_t volume);

// Scales the clip's samples by a volume word (left level for the first
// channel and for a mono clip, right level for the second channel).
void ApplyWaveVolume(CWaveClip& clip, std::uint32_t volume);
