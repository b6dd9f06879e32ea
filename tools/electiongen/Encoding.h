#pragma once
// Text and clip encodings of the download's items: Windows-1252 bytes, the
// rich text the ballot screens show, and PCM WAV clips for the audio ballot.

#include <cstdint>
#include <string>
#include <vector>

namespace electiongen {

// UTF-8 to Windows-1252. A character that Windows-1252 cannot hold throws
// std::invalid_argument naming it.
std::string Utf8ToCp1252(const std::string& utf8);

// One paragraph of rich text.
struct RtfParagraph {
    std::string text;  // Windows-1252
    bool bold = false;
    bool centred = false;
    int halfPoints = 24;  // font size in half points
    // Lines exactly this high (twips) rather than the font's own height: a
    // line that must fit a box only as high as the font is large.
    int exactLineTwips = 0;
    bool narrow = false;  // in Arial Narrow, for a line that must hold much
    int spaceAfterTwips = 0;  // room below the paragraph
    int leftIndentTwips = 0;  // room before it
};

// A complete rich-text document in the ballot screens' form:
// {\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}\f0\fs24 ...}
// (with Arial Narrow as font 1 when a paragraph asks for it).
// Backslashes and braces are escaped; bytes above 0x7F become \'xx.
std::string MakeRtf(const std::vector<RtfParagraph>& paragraphs);

// A mono PCM WAV clip (RIFF/WAVE, "fmt " and "data" chunks) of a tone with a
// little deterministic noise, as a recorded prompt would be.
struct ClipFormat {
    int sampleRate = 8000;
    int bitsPerSample = 8;  // 8 or 16
    int milliseconds = 250;
};
std::string MakeToneClip(const ClipFormat& format, double frequency, std::uint32_t seed);

}  // namespace electiongen
