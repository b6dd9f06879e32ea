#pragma once
// What a rich-text element and a plain-text label both hold: the text
// style, the font override, the text and its wrapped form, and the label
// overrides (-1 takes, in turn, the style's alignment, clip-to-text and
// word-wrap flags).

#include <cstdint>
#include <string>

class CStyleFont;
class CTextStyle;

class CTextFields {
public:
    CTextFields(CTextStyle* textStyle, CStyleFont* fontOverride, std::string t, int a, int c, int w, int offset)
        : style(textStyle),
          font(fontOverride),
          text(std::move(t)),
          align(static_cast<std::int16_t>(a)),
          clipLines(static_cast<std::int16_t>(c)),
          wrap(static_cast<std::int16_t>(w)),
          firstLineOffset(static_cast<std::int16_t>(offset)) {}

    CTextStyle* style = nullptr;
    CStyleFont* font = nullptr;
    std::string text;
    std::string wrapped;
    std::int16_t align = -1;
    std::int16_t clipLines = -1;
    std::int16_t wrap = -1;
    std::int16_t firstLineOffset = 0;
    std::int16_t lineCount = -1;
};
