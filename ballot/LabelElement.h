#pragma once
// A framed plain-text label drawn with the font of its text style (or the
// font override): alignment in a 3 x 3 grid, hard and soft line breaks,
// rotation by the font's flags.

#include <cstdint>
#include <string>
#include <vector>

#include "ballot/BallotElement.h"
#include "ballot/TextFields.h"

class CStyleFont;
class CTextElement;
class CTextStyle;

class CLabelElement : public CBallotElement, public CTextFields {
public:
    CLabelElement(int left, int top, int right, int bottom, const std::string& text, CTextStyle* style,
                  CStyleFont* font = nullptr, int align = -1, int clipLines = -1, int wrap = -1,
                  int firstLineOffset = 0);
    // A label showing a rich-text element's text and place (its frame,
    // paddings, style and overrides).
    explicit CLabelElement(const CTextElement& source);

    // Breaks the text into lines that fit the content width; with fit the
    // content height becomes the lines' height. Returns the line count.
    int Wrap(QPainter& painter, bool fit);
    // The background, then the lines; 0 when drawing stopped early.
    int Draw(QPainter& painter, const RECT& update);

    void SetStyle(CTextStyle* textStyle);
    // The font the label is drawn with: the override, else the text
    // style's realised font; may be null.
    CStyleFont* GetDrawFont() const;
    int GetAlignment() const;

    // The lines a text breaks into at hard breaks only (line feed, carriage
    // return, backslash n/N/r/R); a break at the very end gives no line.
    static std::vector<std::string> SplitHardBreaks(const std::string& text);
    // The hard lines broken further where a word would make a line wider
    // than width (the first line may use firstExtra more), measured by
    // measure.
    template <class Measure>
    static std::vector<std::string> BreakLines(const std::string& text, int width, int firstExtra, Measure measure);

};

template <class Measure>
std::vector<std::string> CLabelElement::BreakLines(const std::string& text, int width, int firstExtra,
                                                   Measure measure) {
    std::vector<std::string> out;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    bool first = true;
    for (const std::string& hard : SplitHardBreaks(text)) {
        std::size_t i = 0;
        std::size_t lineStart = std::string::npos, lineEnd = 0;
        bool any = false;
        while (i < hard.size()) {
            while (i < hard.size() && blank(hard[i])) ++i;
            if (i >= hard.size()) break;
            std::size_t wordStart = i;
            while (i < hard.size() && !blank(hard[i])) ++i;
            if (lineStart == std::string::npos) {
                lineStart = wordStart;
                lineEnd = i;
                continue;
            }
            const int avail = width + (first ? firstExtra : 0);
            if (measure(hard.substr(lineStart, i - lineStart)) <= avail) {
                lineEnd = i;
            } else {
                out.push_back(hard.substr(lineStart, lineEnd - lineStart));
                first = false;
                any = true;
                lineStart = wordStart;
                lineEnd = i;
            }
        }
        if (lineStart != std::string::npos) {
            out.push_back(hard.substr(lineStart, lineEnd - lineStart));
            first = false;
        } else if (!any) {
            out.push_back("");
            first = false;
        }
    }
    // A text of blanks only has no lines.
    bool allEmpty = true;
    for (const auto& l : out) allEmpty = allEmpty && l.empty();
    if (allEmpty && out.size() <= 1) out.clear();
    return out;
}
