/*
 * Wave() nests the other builders: FmtBody() lays out the format fields, Chunk() puts an id and
 * size before a body, and Riff() adds the outer header. Numbers go low byte first, as RIFF
 * requires. Sizes follow from the content, so a fault comes from what the caller passes in.
 */
#pragma once
// Wave files for the audio tests, assembled chunk by chunk so that a test can
// damage exactly one field.

#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

inline void PutU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string out = id;
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    // The pad byte is not counted in the size: "abc" is stored as size 3 followed by 4 bytes.
    if (pad && body.size() % 2)
        out += '\0';
    return out;
}

struct Fmt {
    unsigned tag = 1, channels = 1;
    std::uint32_t rate = 8000;
    unsigned bits = 8;
    int byteRateDelta = 0, blockAlignDelta = 0;
};

inline std::string FmtBody(const Fmt& f) {
    // The deltas are added to the right values, so zero leaves them correct: 16-bit stereo at
    // 22050 Hz gives an alignment of 4 and a byte rate of 88200.
    const unsigned align = f.channels * f.bits / 8 + static_cast<unsigned>(f.blockAlignDelta);
    std::string body;
    PutU16(body, f.tag);
    PutU16(body, f.channels);
    PutU32(body, f.rate);
    PutU32(body, f.rate * (f.channels * f.bits / 8) + static_cast<std::uint32_t>(f.byteRateDelta));
    PutU16(body, align);
    PutU16(body, f.bits);
    return body;
}

// "RIFF" <size of what follows> "WAVE" and the chunks.
inline std::string Riff(const std::string& chunks, int sizeDelta = 0) {
    std::string out = "RIFF";
    // The 4 counts "WAVE". A negative delta wraps as std::size_t, but the cut to 32 bits brings it
    // back, so -2 gives a size two too small.
    PutU32(out, static_cast<std::uint32_t>(chunks.size() + 4 + static_cast<std::size_t>(sizeDelta)));
    return out + "WAVE" + chunks;
}

inline std::string Wave(const Fmt& f, const std::string& samples) {
    return Riff(Chunk("fmt ", FmtBody(f)) + Chunk("data", samples));
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace wavetest
