/*
 * Breaks a label's text into lines and paints them inside a framed box. Wrap measures the text in
 * the draw font and leaves its result in wrapped and lineCount. Draw reads both back when wrapping
 * is on, so Wrap has to run again after a change of text, font or width. An override of -1, or a
 * null font, defers to the text style, which may itself be null.
 */
#include "ballot/LabelElement.h"

#include <QFontMetrics>
#include <QPainter>

#include "ballot/TextElement.h"
#include "ballot/style/FontStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/StyleFont.h"
#include "ballot/style/TextStyle.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DrawnElementScope.h"

static CGridStyle* GridOf(const CTextStyle* style) { return style ? style->m_grid : nullptr; }

// CBallotElement is built before CTextFields, so the grid is taken from the parameter; the style
// field is not set yet at that point.
CLabelElement::CLabelElement(int left, int top, int right, int bottom, const std::string& t, CTextStyle* textStyle,
                             CStyleFont* fontOverride, int a, int c, int w, int offset)
    : CBallotElement(left, top, right, bottom, GridOf(textStyle)),
      CTextFields(textStyle, fontOverride, t, a, c, w, offset) {}

CLabelElement::CLabelElement(const CTextElement& source)
    : CBallotElement(source.rect, source.grid, source.padLeft, source.padTop, source.padRight, source.padBottom),
      CTextFields(source.style, source.font, source.text, source.align, source.clipLines, source.wrap,
                  source.firstLineOffset) {
    // The CTextFields constructor takes neither clip nor color, so they are copied here. The
    // source's line breaks are not taken over.
    clip = source.clip;
    color = source.color;
}

// Grid and color follow the style, and both become null without one. The stored line breaks stay
// as they were, so a style with another font needs a new Wrap.
void CLabelElement::SetStyle(CTextStyle* textStyle) {
    style = textStyle;
    grid = GridOf(textStyle);
    color = grid ? grid->m_background : nullptr;
}

CStyleFont* CLabelElement::GetDrawFont() const {
    if (font) return font;
    return style && style->m_font ? style->m_font->GetFont() : nullptr;
}

// Only -1 defers to the style. Another value outside 1 to 9 gives 5, the centre, so an override of
// 0 centres the text whatever the style says.
int CLabelElement::GetAlignment() const {
    int a = align != -1 ? align : (style ? style->m_alignment : 5);
    return a >= 1 && a <= 9 ? a : 5;
}

// Empty lines between breaks are kept: "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a"
// and a lone "\n" gives one empty line.
std::vector<std::string> CLabelElement::SplitHardBreaks(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    auto isFeed = [&](std::size_t i, std::size_t& len) {
        if (i < text.size() && text[i] == '\n') return len = 1, true;
        if (i + 1 < text.size() && text[i] == '\\' && (text[i + 1] == 'n' || text[i + 1] == 'N')) return len = 2, true;
        return false;
    };
    auto isReturn = [&](std::size_t i, std::size_t& len) {
        if (i < text.size() && text[i] == '\r') return len = 1, true;
        if (i + 1 < text.size() && text[i] == '\\' && (text[i + 1] == 'r' || text[i + 1] == 'R')) return len = 2, true;
        return false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 0;
        if (isReturn(i, len)) {
            i += len;
            // A return and the feed right after it count as one break, in either spelling. At the
            // end of the text i equals its size, which the bounds tests in isFeed allow for.
            if (isFeed(i, len)) i += len;
            lines.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before it collects
            // the next line.
            current.clear();
        } else if (isFeed(i, len)) {
            i += len;
            lines.push_back(std::move(current));
            current.clear();
        } else {
            current += text[i++];
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

int CLabelElement::Wrap(QPainter& painter, bool fit) {
    CStyleFont* f = GetDrawFont();
    const QFont qfont = f ? f->GetFont() : painter.font();
    const QFontMetrics metrics(qfont, painter.device());
    // The 2 pixels are the one-pixel gaps Draw leaves beside left-aligned and right-aligned text:
    // a content width of 100 wraps at 98.
    const int width = GetContentRect().Width() - 2;
    const auto lines = BreakLines(text, width, firstLineOffset,
                                  [&](const std::string& s) { return metrics.horizontalAdvance(AnsiToQString(s)); });
    wrapped.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) wrapped += (i ? "\n" : "") + lines[i];
    lineCount = static_cast<std::int16_t>(lines.size());
    // Three lines of 15 pixels make the content 45 high; a text of blanks only has no lines and
    // makes it 0.
    if (fit) {
        const int lineHeight = f ? f->GetTextHeight() : metrics.height();
        SetContentHeight(lineCount * lineHeight);
    }
    return lineCount;
}

int CLabelElement::Draw(QPainter& painter, const RECT& update) {
    const CDrawnElementScope drawing(painter, "label", rect.ToQRect());
    const QBrush* bg = grid ? grid->GetBackgroundBrush() : nullptr;
    const QBrush* fg = grid ? grid->GetForegroundBrush() : nullptr;
    // The background comes first, so a label with empty text still gets its frame. The early
    // returns here and below come before painter.save(), which keeps save and restore paired.
    if (DrawBackground(painter, update, bg, fg) != 1) return 0;
    RECT content = GetContentRect();
    const bool clipToText = clipLines != -1 ? clipLines != 0 : (style && style->m_clipToText);
    const bool wrapOn = wrap != -1 ? wrap != 0 : (style ? style->m_wordWrap != 0 : true);
    if (text.empty() || !RectVisible(painter, content)) return 0;
    if (!clipToText && content.IsEmpty()) return 0;

    // A negative lineCount means there are no stored breaks to use, and the raw text is drawn
    // instead.
    const bool useWrapped = wrapOn && lineCount >= 0;
    const std::string& shown = useWrapped ? wrapped : text;
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        std::size_t end = shown.find('\n', start);
        lines.push_back(shown.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }

    CStyleFont* f = GetDrawFont();
    painter.save();
    if (f) f->Select(painter);
    const QFontMetrics metrics(painter.font(), painter.device());
    const int lineHeight = f ? f->GetTextHeight() : metrics.height();
    const int rotation = f ? f->GetRotation() : 0;
    const int alignment = GetAlignment();
    // Alignment counts row by row from the top left: 6 gives column 2 and row 1, the right edge at
    // middle height.
    const int col = (alignment - 1) % 3, row = (alignment - 1) / 3;

    int result = 1;
    RECT remaining = content;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString line = AnsiToQString(lines[i]);
        int w = metrics.horizontalAdvance(line);
        // A line of at most one byte is placed as if 2 pixels narrower, which moves it 1 pixel
        // right when centred. An empty line has width 0 and is left alone.
        if (lines[i].size() < 2 && w > 1) w -= 2;
        // Wrapped text shifts its first line only; unwrapped text shifts each line.
        const int offset = (i == 0 || !useWrapped) ? firstLineOffset : 0;
        // Height of this line and those after it. Remaining loses one line per pass, so the two
        // shrink together: unturned, three 20-pixel lines centred in 0 to 100 start at 20, then 20
        // + (80 - 40) / 2 = 40, then 60.
        const int block = static_cast<int>(lines.size() - i) * lineHeight;
        // The text's own box, turned with the text: at 90 and 270 degrees its
        // width runs vertically.
        const bool turned = rotation == 1 || rotation == 3;
        const int boxW = turned ? lineHeight : w, boxH = turned ? w : lineHeight;
        const int blockW = turned ? block : boxW, blockH = turned ? boxH : block;
        int x, y;
        const int left = remaining.left + (turned ? 0 : offset), top = remaining.top + (turned ? offset : 0);
        if (col == 0) x = left + 1;
        else if (col == 1) x = left + (remaining.right - left - blockW) / 2;
        else x = remaining.right - 1 - blockW;
        if (row == 0) y = top;
        else if (row == 1) y = top + (remaining.bottom - top - blockH) / 2;
        else y = remaining.bottom - blockH;
        RECT box = clipToText ? RECT{x, y, x + boxW, y + boxH} : clip.Cut(remaining);
        if (turned && !clipToText) box = clip.Cut(remaining);
        // A line the box has no room for is drawn all the same, under a clip
        // that shows none of it: out of sight, and cut off to whatever
        // records the drawing.
        const bool noRoom = !clipToText && box.IsEmpty();
        box = box.Cut(update);
        const bool shows = !box.IsEmpty();
        if (!shows) result = 0;  // this line is outside what is painted; later ones may not be
        if (shows || noRoom) {
            painter.setClipRect(shows ? box.ToQRect() : QRect());
            painter.save();
            // The output point is the corner from which the turned text runs.
            switch (rotation) {
                // Rotation counts quarter turns. For 1 the text starts at the bottom left of its
                // box and runs upwards, so the origin moves there before the painter turns; the
                // inner save and restore keep the turn from reaching the next line.
                case 1: painter.translate(x, y + boxH); painter.rotate(-90); break;
                case 2: painter.translate(x + boxW, y + boxH); painter.rotate(180); break;
                case 3: painter.translate(x + boxW, y); painter.rotate(90); break;
                default: painter.translate(x, y); break;
            }
            // drawText takes the baseline, so the ascent moves the text down until its top meets
            // the origin.
            painter.drawText(QPointF(0, metrics.ascent()), line);
            painter.restore();
        }
        switch (rotation) {
            case 1: remaining.left += lineHeight; break;
            case 2: remaining.bottom -= lineHeight; break;
            case 3: remaining.right -= lineHeight; break;
            default: remaining.top += lineHeight; break;
        }
    }
    // The font is restored while the outer save is still open; painter.restore() then brings back
    // the caller's clip and state.
    painter.setClipping(false);
    if (f) f->Restore(painter);
    painter.restore();
    return result;
}
