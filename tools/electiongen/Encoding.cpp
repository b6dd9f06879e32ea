/*
 * Produces the byte forms of texts and clips: Windows-1252 from UTF-8, rich text from paragraphs,
 * and WAV tones computed sample by sample. The three functions are independent and keep no state
 * between calls, so equal arguments give equal results. MakeRtf expects paragraph text that is
 * already Windows-1252, so UTF-8 input has to pass through Utf8ToCp1252 first.
 */
#include "Encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace electiongen {
namespace {

// Windows-1252 0x80-0x9F and the Unicode code points they stand for.
constexpr std::uint32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Low byte first, as RIFF requires for its numbers.
void Append16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Append32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Decodes one code point per round, then finds its single byte. For the euro sign, E2 82 AC, the
// lead byte gives 2 with two bytes to follow, the shifts give 0x82 and then 0x20AC, and slot 0 of
// the table turns that into byte 0x80.
std::string Utf8ToCp1252(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp;
        std::size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // Reached by a byte that cannot start a sequence: a stray 0x80-0xBF, or 0xF8 and
            // above.
            throw std::invalid_argument("invalid UTF-8 in \"" + utf8 + "\"");
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size())
                throw std::invalid_argument("truncated UTF-8 in \"" + utf8 + "\"");
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // The index moves on before the byte is chosen, because the continue below skips the rest
        // of the loop body.
        i += extra + 1;
        // In these two ranges Windows-1252 and Unicode agree, so the code point is the byte. Code
        // point 0 is also taken here and so cannot match the zero slots of the table.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        bool found = false;
        for (int k = 0; k < 32; ++k) {
            if (kHighControls[k] == cp) {
                out += static_cast<char>(0x80 + k);
                found = true;
                break;
            }
        }
        if (!found) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            throw std::invalid_argument(std::string("character ") + hex + " has no Windows-1252 form in \"" + utf8 + "\"");
        }
    }
    return out;
}

std::string MakeRtf(const std::vector<RtfParagraph>& paragraphs) {
    // One narrow paragraph is enough to declare the second font, and from then on every paragraph
    // names its font, because \pard resets paragraph settings but not the font.
    const bool narrow = std::any_of(paragraphs.begin(), paragraphs.end(), [](const RtfParagraph& p) { return p.narrow; });
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}";
    if (narrow)
        out += "{\\f1\\fswiss Arial Narrow;}";
    out += "}\\f0\\fs24 ";
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const RtfParagraph& para = paragraphs[p];
        out += "\\pard";
        if (para.centred)
            out += "\\qc";
        // A negative \sl means an exact line height; a positive one would let tall characters
        // stretch the line.
        if (para.exactLineTwips > 0)
            out += "\\sl-" + std::to_string(para.exactLineTwips) + "\\slmult0";
        if (para.spaceAfterTwips > 0)
            out += "\\sa" + std::to_string(para.spaceAfterTwips);
        if (para.leftIndentTwips > 0)
            out += "\\li" + std::to_string(para.leftIndentTwips);
        if (narrow)
            out += para.narrow ? "\\f1" : "\\f0";
        if (para.bold)
            out += "\\b";
        // The space ends the control word and is not shown. Without it a text starting with 5
        // would turn \fs24 into \fs245.
        out += "\\fs" + std::to_string(para.halfPoints) + " ";
        for (char ch : para.text) {
            auto c = static_cast<unsigned char>(ch);
            if (ch == '\\' || ch == '{' || ch == '}') {
                out += '\\';
                out += ch;
            } else if (ch == '\n') {
                out += "\\line ";
            } else if (c >= 0x80) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", c);
                out += hex;
            } else {
                out += ch;
            }
        }
        // Bold is a character property that \pard leaves on, so it is switched off before the next
        // paragraph.
        if (para.bold)
            out += "\\b0";
        // \par stands between paragraphs only; after the last one it would add an empty line.
        if (p + 1 < paragraphs.size())
            out += "\\par\n";
    }
    out += "}";
    return out;
}

std::string MakeToneClip(const ClipFormat& format, double frequency, std::uint32_t seed) {
    if (format.sampleRate <= 0 || format.milliseconds < 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        throw std::invalid_argument("a clip is 8- or 16-bit PCM at a positive sample rate");
    // The product is taken in 64 bits because rate times milliseconds can pass 32 bits before the
    // division. The defaults give 8000 * 250 / 1000 = 2000 samples.
    const std::uint32_t samples = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(format.sampleRate) * static_cast<std::uint64_t>(format.milliseconds) / 1000);
    const std::uint32_t bytesPerSample = static_cast<std::uint32_t>(format.bitsPerSample / 8);
    const std::uint32_t dataSize = samples * bytesPerSample;

    std::string out;
    out.reserve(44 + dataSize);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 2000 data bytes give 2036 here and a file of
    // 2044.
    Append32(out, 36 + dataSize);
    out += "WAVE";
    out += "fmt ";
    Append32(out, 16);
    Append16(out, 1);  // PCM
    Append16(out, 1);  // mono
    Append32(out, static_cast<std::uint32_t>(format.sampleRate));
    Append32(out, static_cast<std::uint32_t>(format.sampleRate) * bytesPerSample);
    Append16(out, static_cast<std::uint16_t>(bytesPerSample));
    Append16(out, static_cast<std::uint16_t>(format.bitsPerSample));
    out += "data";
    Append32(out, dataSize);

    std::uint32_t noise = seed * 2654435761u + 12345u;
    const double twoPi = 6.283185307179586;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // A short fade at both ends keeps the clip free of clicks.
        double fade = 1.0;
        // The fade lasts a hundredth of a second, 80 samples at 8000 Hz, so sample 40 has half
        // volume. Below 100 Hz edge is 0 and neither branch divides by it.
        std::uint32_t edge = static_cast<std::uint32_t>(format.sampleRate / 100);
        if (i < edge)
            fade = static_cast<double>(i) / edge;
        else if (samples - i < edge)
            fade = static_cast<double>(samples - i) / edge;
        // Unsigned wrap-around is part of the generator; the same seed repeats the same noise.
        noise = noise * 1664525u + 1013904223u;
        double jitter = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.08;
        // Tone and jitter together stay within 0.64 of full scale, so 8-bit samples lie between 47
        // and 209 and nothing needs clipping.
        double value = (0.6 * std::sin(twoPi * frequency * i / format.sampleRate) + jitter) * fade;
        if (format.bitsPerSample == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, while 16-bit ones are signed
            // around 0.
            out += static_cast<char>(static_cast<std::uint8_t>(std::lround(128.0 + 127.0 * value)));
        } else {
            auto s = static_cast<std::int16_t>(std::lround(32767.0 * value));
            Append16(out, static_cast<std::uint16_t>(s));
        }
    }
    return out;
}

}  // namespace electiongen
