#pragma once
// Rich text on the voter's screens. A renderer holds one text (RTF or plain
// ANSI text) and its layout width in twips; it formats the text once per
// width in the program's hidden measuring control, keeps the drawing in the
// program-wide metafile cache under its id, and plays it into an element's
// rectangle at every paint. A program-wide magnification (16.16 fixed point)
// formats every text in a page narrower by that factor, so playing it back
// into the full width enlarges it.

#include <QRect>
#include <QSize>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
struct CMetafileCacheEntry;

class CRtfRenderer {
public:
    enum StreamFormat { SF_TEXT = 1, SF_RTF = 2 };
    enum VerticalAlignment { kAlignTop = 0, kAlignBottom = 1, kAlignCenter = 2 };
    // Across the rectangle: each line where its paragraph's alignment puts
    // it, or the block of lines moved to the middle (their alignment among
    // themselves kept).
    enum HorizontalPlacement { kAsAligned = 0, kCentredAcross = 1 };
    // The height a text may take when only its width is given, in twips.
    static constexpr int kUnboundedHeight = 32767;

    CRtfRenderer();
    ~CRtfRenderer();
    CRtfRenderer(const CRtfRenderer&) = delete;
    CRtfRenderer& operator=(const CRtfRenderer&) = delete;

    // New contents: the text and a terminating zero byte; then formatted at
    // width (0: not formatted).
    void SetText(const std::string& text, int width, int format = SF_RTF);
    // New contents: the whole of file, whose read position is left where it
    // was; then formatted at width, or at the given width and height.
    void SetFromFile(std::istream& file, int width, int format);
    void SetFromFile(std::istream& file, QSize size, int format);
    // Becomes a copy of other's contents, format and size (a new id, so its
    // own cache entries).
    void Assign(const CRtfRenderer& other);

    // Width 0 (or below) clears width, height and measured height and formats
    // nothing; otherwise formats at width with room for kUnboundedHeight and
    // takes the measured height as the height.
    void SetWidth(int width, bool force = false);
    // Stores width and height (twips) and formats at that width.
    void SetSize(QSize size, bool force = false);

    // The cache entry for the current width, formatting the text when there
    // is none or force is set; null when there is nothing to format.
    const CMetafileCacheEntry* Render(bool force);

    // Plays the rendering into rect. Its width in twips per pixel is the
    // renderer's width over the rectangle's width (the ballot gives 15); the
    // drawn height is the smaller of the height plus 20 twips and the measured
    // height; a text shorter than the height moves down by the difference
    // (bottom) or half of it (centre). A rectangle with no width, or wider in
    // pixels than the renderer's width in twips, draws nothing. Centred
    // across, a text that does not fill its width moves sideways by half what
    // it leaves free, clipped to where it would have been drawn.
    void Draw(QPainter& painter, const QRect& rect, int verticalAlignment, HorizontalPlacement across = kAsAligned);

    // The top of each line of the text at the current width, in twips from
    // the top of the text (formatting it when the cache has no drawing).
    std::vector<int32_t> GetLineTops();
    // Plays the text into rect shifted up by skipPixels and clipped to rect:
    // a run of its lines, for a text shown in pieces over several columns.
    void DrawSlice(QPainter& painter, const QRect& rect, int skipPixels);

    // The text without its formatting, as ANSI bytes (lines end in a line
    // feed); "" when the renderer holds nothing.
    std::string GetPlainText();

    // Replaces every occurrence of token outside picture groups with
    // replacement and formats again when a width is set. In RTF contents the
    // replacement is inserted as text: its backslashes, braces and bytes above
    // 0x7F are escaped, so it cannot change the document's structure. An
    // empty token changes nothing.
    void ReplaceToken(const std::string& token, const std::string& replacement);

    int GetMeasuredHeight() const { return m_measuredHeight; }
    // Lines of the text the measuring control formatted last (whichever
    // renderer's), at the width it was formatted at.
    int GetLineCount() const;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetId() const { return m_id; }
    bool IsActive() const { return m_active; }
    int GetFormat() const { return m_format; }
    const std::string& GetContents() const { return m_contents; }

    // Leaves the active state; the last renderer to leave takes down the
    // measuring control and empties the cache, and ids start again at 0.
    void Release();

    static int32_t GetMagnification();
    // A factor of 0 or below is refused with the internal error.
    static void SetMagnification(int32_t magnification);

private:
    void Attach(int format);

    std::string m_contents;
    int m_width = 0;
    int m_height = 0;
    int m_measuredHeight = 0;
    int m_format = SF_RTF;
    int m_id = 0;
    bool m_active = false;
};

// The text inserted into RTF as plain characters: backslash and braces get a
// backslash, bytes above 0x7F become \'hh.
std::string EscapeRtfText(std::string_view text);

// A centred, bold, blue Arial paragraph of size half-points holding text
// (escaped; each line feed followed by "\par ").
std::string MakeRtfParagraph(const std::string& text, int size);
