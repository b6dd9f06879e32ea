#pragma once
// The hidden measuring control of the rich-text renderer: every text is
// streamed into it, laid out at the width it is rendered at on the simulated
// 96-per-inch display, measured, and drawn into a metafile.

#include <memory>
#include <string_view>
#include <vector>

#include "ballot/RichTextCtrl.h"

class CDisplayDevice;
class QPainter;

class CRtfFormatCtrl : public CRichTextCtrl {
    Q_OBJECT

public:
    // Stream formats of the contents.
    enum { SF_TEXT = 1, SF_RTF = 2 };

    explicit CRtfFormatCtrl(QWidget* parent = nullptr);
    ~CRtfFormatCtrl() override;

    // Replaces the contents: RTF (a text that is not RTF is taken as plain
    // text) or ANSI text in the default character format.
    void StreamIn(std::string_view contents, int format);

    // Lays the contents out on display at widthTwips and returns the bottom,
    // in twips, of the last line that ends within pageHeightTwips; 0 when
    // there is no text or nothing fits. The layout is kept for RenderRange
    // until ReleaseRange or the next StreamIn.
    int FormatRange(CDisplayDevice& display, int widthTwips, int pageHeightTwips);

    // Draws the kept layout into painter, clipped to (0, 0, width, height)
    // in twips, in pixels of the display at 15 twips each.
    void RenderRange(QPainter& painter, int widthTwips, int heightTwips);

    // Drops the kept layout.
    void ReleaseRange();

    // Lines of the last FormatRange that ended within the page.
    int GetLineCount() const { return m_lineCount; }
    // The top of each of those lines, in twips from the top of the text.
    const std::vector<int>& GetLineTops() const { return m_lineTops; }
    // Across those lines, the left of the leftmost text and the right of the
    // rightmost, in twips from the left of the page, where each line's
    // paragraph alignment put it; both 0 when no line holds text.
    int GetTextLeft() const { return m_textLeft; }
    int GetTextRight() const { return m_textRight; }

    // The size the contents asked for at the last resize request.
    int GetRequestedWidth() const { return m_requestedWidth; }
    int GetRequestedHeight() const { return m_requestedHeight; }

    // Formats the contents in a rectangle 72 pixels wide and records the size
    // they need (what a right click does).
    void RequestResize();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<QTextDocument> m_layout;
    int m_lineCount = 0;
    std::vector<int> m_lineTops;
    int m_textLeft = 0;
    int m_textRight = 0;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
};
