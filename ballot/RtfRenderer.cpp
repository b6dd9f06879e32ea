/*
 * Turns text held as bytes into a measured, scaled drawing and paints it whole or in slices.
 * Setting a text stores the bytes, activates the renderer and calls Render, which formats them in
 * a shared hidden control and caches the recorded drawing under the renderer's id and width. Draw,
 * DrawSlice and GetLineTops look it up there and render again if it is missing. The control and
 * display exist from the first active renderer to the last. The cache key says nothing about the
 * contents, so changed contents need a forced render.
 */
#include "ballot/RtfRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "ballot/MetafileCache.h"
#include "ballot/OleRtfFormatCtrl.h"
#include "ballot/RtfFormatCtrl.h"
#include "ballot/RtfFormatFrame.h"
#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "platform/MulDiv.h"
#include "platform/Windows1252.h"
#include <QTextDocument>
#include "platform/qt/DisplayDevice.h"
#include "platform/qt/TextSliceScope.h"

namespace {

// Magnification is a fixed-point factor: 65536 is 1, 98304 is 1.5.
constexpr int32_t kUnity = 65536;

// What exists while at least one renderer is active.
struct RenderingContext {
    CRtfFormatFrame frame;
    CDisplayDevice display;
};

// Not null exactly while g_activeCount is above zero.
RenderingContext* g_context = nullptr;
int g_activeCount = 0;
int g_nextId = 0;
int32_t g_magnification = kUnity;  // not reset with the context

std::string ReadWholeStream(std::istream& file) {
    const std::istream::pos_type position = file.tellg();
    // A stream left in a failed state would refuse the seek. In that state tellg has already given
    // -1, and the position is not restored below.
    file.clear();
    file.seekg(0, std::ios::beg);
    std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Noted before clear wipes it, and thrown only after the caller's position is back.
    const bool failed = file.bad();
    file.clear();
    if (position != std::istream::pos_type(-1))
        file.seekg(position);
    if (failed)
        ThrowInternalError();
    return contents;
}

}  // namespace

CRtfRenderer::CRtfRenderer() = default;

CRtfRenderer::~CRtfRenderer() {
    if (m_active)
        Release();
}

int32_t CRtfRenderer::GetMagnification() {
    return g_magnification;
}

void CRtfRenderer::SetMagnification(int32_t magnification) {
    // Render divides by the magnification, so zero must not get through. A new value takes effect
    // at the next render; cached drawings are not redone here.
    if (magnification <= 0)
        ThrowInternalError();
    g_magnification = magnification;
}

// Makes the renderer active and settles its format. The contents must be in place first, because
// the station's choice reads them. A renderer that is already active keeps its id, so new contents
// replace its old drawing only through a forced render.
void CRtfRenderer::Attach(int format) {
    if (g_activeCount == 0)
        g_context = new RenderingContext;
    if (!m_active) {
        m_active = true;
        ++g_activeCount;
        m_id = g_nextId++;
    }
    // The check-in station reads the format off the contents themselves.
    m_format = IsCheckInStation() ? COleRtfFormatCtrl::ChooseStreamFormat(m_contents) : format;
}

void CRtfRenderer::Release() {
    if (!m_active)
        return;
    // The ids start again at 0 with the last release, so the cache has to be emptied too;
    // otherwise the next renderer with id 0 would find an earlier one's drawing.
    if (--g_activeCount == 0) {
        delete g_context;
        g_context = nullptr;
        g_nextId = 0;
        CMetafileCache::Instance().Clear();
    }
    // Swapping with an empty string gives the buffer back, which clear need not do.
    std::string().swap(m_contents);
    m_active = false;
}

void CRtfRenderer::SetText(const std::string& text, int width, int format) {
    std::string contents;
    contents.reserve(text.size() + 1);
    contents.assign(text);
    // The zero byte becomes part of the contents and counts in their size. GetPlainText and the
    // station's stream reader drop it again.
    contents.push_back('\0');
    m_contents.swap(contents);
    Attach(format);
    SetWidth(width, true);
}

void CRtfRenderer::SetFromFile(std::istream& file, int width, int format) {
    m_contents = ReadWholeStream(file);
    Attach(format);
    SetWidth(width, true);
}

void CRtfRenderer::SetFromFile(std::istream& file, QSize size, int format) {
    m_contents = ReadWholeStream(file);
    Attach(format);
    SetSize(size, true);
}

// Copies contents, format and size, but not the id: this renderer lets go of its own and draws
// under a new one. Contents and activation come before the size, because Render does nothing for
// an inactive renderer. From an inactive source only the size is taken.
void CRtfRenderer::Assign(const CRtfRenderer& other) {
    if (&other == this)
        return;
    if (m_active)
        Release();
    if (other.m_active) {
        m_contents = other.m_contents;
        Attach(other.m_format);
    }
    if (other.m_width != 0)
        SetSize(QSize(other.m_width, other.m_height), true);
    else
        SetWidth(0, true);
}

// Sets the width and lets the text decide the height: the height is unbounded while rendering and
// then becomes the measured one. A width of zero or less clears all three sizes and renders
// nothing.
void CRtfRenderer::SetWidth(int width, bool force) {
    if (width <= 0) {
        m_width = 0;
        m_height = 0;
        m_measuredHeight = 0;
        return;
    }
    m_width = width;
    m_height = kUnboundedHeight;
    Render(force);
    m_height = m_measuredHeight;
}

// Here the height is the caller's and stays as given. It does not affect the layout, only how Draw
// places and limits the drawing.
void CRtfRenderer::SetSize(QSize size, bool force) {
    m_width = size.width();
    m_height = size.height();
    Render(force);
}

// Finds or makes the drawing for the current width and updates the measured height. The returned
// entry belongs to the cache; null means there is nothing to draw. With force a cached entry is
// passed over and made anew.
const CMetafileCacheEntry* CRtfRenderer::Render(bool force) {
    if (!m_active || !g_context)
        return nullptr;
    CMetafileCache& cache = CMetafileCache::Instance();
    if (m_width <= 0) {
        m_measuredHeight = 0;
        return nullptr;
    }
    if (CMetafileCacheEntry* entry = cache.Lookup(m_id, static_cast<uint32_t>(m_width)); entry && !force) {
        m_measuredHeight = entry->height;
        return entry;
    }
    CRtfFormatCtrl& ctrl = g_context->frame.Ctrl();
    ctrl.StreamIn(m_contents, m_format);

    // The page the text is formatted in: narrower by the magnification.
    const int32_t w = MulDiv(m_width, kUnity, g_magnification);
    // A width of 3000 at magnification 98304 gives w = 2000, and a formatted height of 600 then
    // comes back as 900. A tiny width can scale down to nothing, which leaves no drawing.
    if (w <= 0) {
        m_measuredHeight = 0;
        return nullptr;
    }
    const int32_t h = ctrl.FormatRange(g_context->display, w, kUnboundedHeight);
    // Multiplied in 64 bits, since a height times the magnification easily exceeds 32 bits.
    const int64_t measured = static_cast<int64_t>(h) * g_magnification / kUnity;
    m_measuredHeight = static_cast<int>(std::min<int64_t>(measured, INT32_MAX));

    // The frame in hundredths of a millimetre, through the display's own metrics.
    const DisplayMetrics& m = g_context->display.Metrics();
    // w / 1440 inches times the pixels per inch, over horzRes, is the share of the display's
    // width; times horzSize millimetres and 100 it is the frame's width. The factor 100 / 1440 is
    // written as 10 / 144.
    const QRect frame(0, 0, MulDiv(w, m.horzSize * m.logPixelsX * 10, m.horzRes * 144),
                      MulDiv(h, m.vertSize * m.logPixelsY * 10, m.vertRes * 144));
    auto metafile = std::make_unique<CMetafile>(frame, m);
    // An empty text still gets a metafile with nothing in it, so later lookups find an entry.
    if (h > 0) {
        QPainter painter(&metafile->Picture());
        ctrl.RenderRange(painter, w, h);
    }
    std::vector<int32_t> tops;
    tops.reserve(ctrl.GetLineTops().size());
    // Tops were measured on the narrower page and are scaled back to the renderer's own width,
    // like the height.
    for (int top : ctrl.GetLineTops())
        tops.push_back(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(top) * g_magnification / kUnity, INT32_MAX)));
    // Text reaching past the page (a picture wider than a line) counts as
    // filling it.
    const auto across = [&](int twips) {
        // At width 3000 and factor 1.5, a right edge of 2100 scales to 3150 and is held to 3000.
        const int64_t scaled = static_cast<int64_t>(twips) * g_magnification / kUnity;
        return static_cast<int32_t>(std::clamp<int64_t>(scaled, 0, m_width));
    };
    const int32_t textLeft = across(ctrl.GetTextLeft());
    const int32_t textRight = across(ctrl.GetTextRight());
    ctrl.ReleaseRange();
    CMetafileCacheEntry* entry = cache.Insert(m_id, static_cast<uint32_t>(m_width), m_measuredHeight, std::move(metafile));
    entry->lineTops = std::move(tops);
    entry->textLeft = textLeft;
    entry->textRight = textRight;
    return entry;
}

// Reads the text back through the shared control, which replaces whatever that control held. No
// layout is made and the cache is not touched.
std::string CRtfRenderer::GetPlainText() {
    if (!m_active || !g_context)
        return {};
    CRtfFormatCtrl& ctrl = g_context->frame.Ctrl();
    ctrl.StreamIn(m_contents, m_format);
    const QString plain = ctrl.document()->toPlainText();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(plain.size()));
    for (QChar c : plain) {
        const char16_t u = c.unicode();
        // Paragraph and line separators become line feeds; a stray zero
        // terminator is dropped.
        if (u == 0x2029 || u == 0x2028) bytes.push_back('\n');
        else if (u != 0) bytes.push_back(UnicodeToWindows1252(u));
    }
    // Closing empty paragraphs leave line feeds at the end; those inside the text stay.
    while (!bytes.empty() && bytes.back() == '\n')
        bytes.pop_back();
    return bytes;
}

std::vector<int32_t> CRtfRenderer::GetLineTops() {
    if (!m_active || m_width <= 0)
        return {};
    const CMetafileCacheEntry* entry = CMetafileCache::Instance().Lookup(m_id, static_cast<uint32_t>(m_width));
    if (!entry)
        entry = Render(false);
    return entry ? entry->lineTops : std::vector<int32_t>{};
}

// Shows the part of the drawing that starts skipPixels below its top. The whole drawing is placed
// that much higher than rect and clipped to rect, so successive slices with growing skips join up.
void CRtfRenderer::DrawSlice(QPainter& painter, const QRect& rect, int skipPixels) {
    if (!m_active || m_width <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    const CMetafileCacheEntry* entry = CMetafileCache::Instance().Lookup(m_id, static_cast<uint32_t>(m_width));
    if (!entry)
        entry = Render(false);
    if (!entry || !entry->metafile)
        return;
    // Whole twips per pixel: 3000 over 200 pixels gives 15, and a height of 900 then makes 60
    // pixels. A rect with more pixels than the width has twips gives 0 and draws nothing.
    const int64_t t = m_width / rect.width();  // twips per pixel
    if (t <= 0)
        return;
    const int fullHeight = static_cast<int>(entry->height / t);
    if (fullHeight <= 0)
        return;
    painter.save();
    // The whole drawing plays; the lines above and below this slice show in the others.
    const CTextSliceScope slice(painter);
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    entry->metafile->Play(painter, QRect(rect.left(), rect.top() - skipPixels, rect.width(), fullHeight));
    painter.restore();
}

namespace {

// Pixels to move a drawing played into rectWidth pixels so that the block of
// its lines stands in the middle of them: half of what its text leaves free
// on the right less what it leaves free on the left.
int CentringShift(const CMetafileCacheEntry& entry, int rectWidth) {
    if (entry.textRight <= entry.textLeft || entry.width == 0)
        return 0;
    // Width 3000 with text from 0 to 2000 leaves 1000 spare; in 200 pixels that is 1000 * 200 /
    // 6000, a shift of 33. Text already in the middle, from 500 to 2500, gives 0.
    const int64_t spare = static_cast<int64_t>(entry.width) - entry.textLeft - entry.textRight;
    return static_cast<int>(std::llround(static_cast<double>(spare) * rectWidth / (2.0 * entry.width)));
}

}  // namespace

void CRtfRenderer::Draw(QPainter& painter, const QRect& rect, int verticalAlignment, HorizontalPlacement across) {
    if (!m_active || m_width <= 0)
        return;
    const CMetafileCacheEntry* entry = CMetafileCache::Instance().Lookup(m_id, static_cast<uint32_t>(m_width));
    if (!entry)
        entry = Render(false);
    if (!entry || !entry->metafile)
        return;
    const int rectWidth = rect.width();
    if (rectWidth <= 0)
        return;
    const int64_t t = m_width / rectWidth;  // twips per pixel
    if (t <= 0)
        return;
    const int64_t e = entry->height;
    const int64_t a = m_height;
    // The target may exceed the set height by at most 20 twips: e = 900 and a = 600 at 15 twips
    // per pixel give 620 / 15 = 41 pixels.
    const int64_t drawnHeight = std::min(a + 20, e) / t;
    int64_t top = rect.top();
    // Only a text shorter than its place moves down: with a = 900, e = 600 and t = 15 it is 20
    // pixels for bottom and 10 for centre. After SetWidth both heights are equal and nothing
    // moves.
    if (e < a) {
        if (verticalAlignment == kAlignBottom)
            top += (a - e) / t;
        else if (verticalAlignment == kAlignCenter)
            top += (a - e) / (2 * t);
    }
    if (drawnHeight <= 0)
        return;
    const QRect target(rect.left(), static_cast<int>(top), rectWidth, static_cast<int>(drawnHeight));
    const int shift = across == kCentredAcross ? CentringShift(*entry, rectWidth) : 0;
    if (shift == 0) {
        entry->metafile->Play(painter, target);
        return;
    }
    // Whatever the drawing holds beyond its text (a paragraph's shading)
    // stays within the place it was laid out for.
    painter.save();
    // The clip stays at the unshifted target while the drawing moves, and it narrows a clip
    // already set rather than replacing it.
    painter.setClipRect(target, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    entry->metafile->Play(painter, target.translated(shift, 0));
    painter.restore();
}

// Replaces each occurrence of token and renders again if a width is set. Outside the station this
// is a case-sensitive byte search that also matches inside words. Without a match, contents and
// format stay as they were.
void CRtfRenderer::ReplaceToken(const std::string& token, const std::string& replacement) {
    const int64_t n = static_cast<int64_t>(m_contents.size());
    const int64_t tokenLength = static_cast<int64_t>(token.size());
    if (tokenLength == 0)
        return;
    if (IsCheckInStation()) {
        // The station replaces whole words in its control and takes the
        // control's RTF as the new contents.
        std::optional<std::string> replaced =
            COleRtfFormatCtrl::ReplaceTokenInContents(m_contents, m_format, token, replacement);
        if (!replaced)
            return;
        m_contents = std::move(*replaced);
        m_contents.push_back('\0');
        // The control writes RTF even for contents that came in as plain text, so the format has
        // to follow.
        m_format = SF_RTF;
        if (m_width != 0)
            Render(true);
        return;
    }
    static constexpr char kPicture[] = "{\\pict";
    constexpr int64_t kPictureLength = sizeof kPicture - 1;
    // One past the last place the token fits: 10 bytes and a token of 3 give 8. If the token is
    // longer than the contents, the loop does not run.
    const int64_t scanEnd = n - tokenLength + 1;
    std::vector<int64_t> occurrences;
    int64_t p = 0;
    while (p < scanEnd) {
        if (p + kPictureLength <= n && m_contents.compare(static_cast<size_t>(p), kPictureLength, kPicture) == 0) {
            // Picture data is left alone up to the group's first closing brace.
            while (p < scanEnd && m_contents[static_cast<size_t>(p)] != '}')
                ++p;
        } else if (m_contents.compare(static_cast<size_t>(p), static_cast<size_t>(tokenLength), token) == 0) {
            occurrences.push_back(p);
            // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
            p += tokenLength;
        } else {
            ++p;
        }
    }
    if (occurrences.empty())
        return;
    // In RTF a brace or backslash in the replacement would otherwise be read as markup.
    const std::string inserted = m_format == SF_RTF ? EscapeRtfText(replacement) : replacement;
    std::string result;
    result.reserve(static_cast<size_t>(n) + occurrences.size() * inserted.size());
    size_t from = 0;
    // The offsets refer to the old contents, which stay unchanged until the swap, so inserted text
    // is not searched for the token.
    for (int64_t at : occurrences) {
        result.append(m_contents, from, static_cast<size_t>(at) - from);
        result.append(inserted);
        from = static_cast<size_t>(at + tokenLength);
    }
    result.append(m_contents, from, std::string::npos);
    m_contents.swap(result);
    if (m_width != 0)
        Render(true);
}

int CRtfRenderer::GetLineCount() const {
    // The control is shared, so this is the count from its latest FormatRange, whichever renderer
    // caused it.
    return g_context ? g_context->frame.Ctrl().GetLineCount() : 0;
}

std::string EscapeRtfText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
        // below.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            escaped.push_back('\\');
            escaped.push_back(c);
        } else if (b > 0x7F) {
            // Room for backslash, quote, two hex digits and the closing zero: byte 0xE9 becomes
            // \'e9.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\'%02x", b);
            escaped.append(hex);
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string MakeRtfParagraph(const std::string& text, int size) {
    std::string body;
    // Escaping comes first, so the backslash of the added \par stays a command. The line feed
    // itself does not break a line in RTF; "a", line feed, "b" needs the \par to become two
    // paragraphs.
    for (char c : EscapeRtfText(text)) {
        body.push_back(c);
        if (c == '\n')
            body.append("\\par ");
    }
    // The size goes into \fs, which counts half points: 24 gives 12-point type. The paragraph is
    // centred, bold and in colour 1, the blue entry, since the table counts from 0.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
           "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fswiss\\fprq2 Arial;}{\\f3\\froman Times New Roman;}}\n"
           "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
           "\\deflang1033\\pard\\qc\\plain\\f2\\fs" +
           std::to_string(size) + "\\cf1\\b " + body + " }\n";
}
