/*
 * Fills a QTextDocument from RTF, or from plain text when the RTF signature is absent. The parser
 * goes through the bytes once with a stack of states, one for each open group, whose destination
 * decides what a byte or control word means. Document characters gather in a run that is inserted
 * when their format changes, and a paragraph gets its format when it ends. A picture or object is
 * collected while its group is open and becomes a single object character when the group closes.
 */
#include "platform/qt/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Windows1252.h"
#include "platform/qt/RtfPicture.h"
#include "platform/qt/SymbolCharset.h"

namespace {

// The \fcharset number of a font whose bytes go through SymbolToUnicode. The format property of
// the same name in RtfFormat is a different constant.
constexpr int kSymbolCharset = 2;
constexpr qreal kTwipsPerPixel = 15.0;  // layout units are pixels of a 96-per-inch display

// What the current group's content is for. Inner groups inherit it, so a skipped group skips its
// inner groups too unless a destination word changes it.
enum class Dest {
    Text,        // document text
    Skip,        // ignored with everything inside
    FontTable,
    ColorTable,
    Picture,
    Object,      // an embedded object: only its result is read
};

// The defaults are what \plain restores; 24 half-points are 12 points. Equality decides whether a
// character joins the current run, so a new field takes part in that by itself.
struct CharProps {
    int font = -1;  // -1: the default font (\deff)
    int halfPoints = 24;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0;  // 1 superscript, 2 subscript
    int raise = 0;     // \up (positive) and \dn (negative), half-points

    bool operator==(const CharProps&) const = default;
};

// Measures are in twips and the defaults are what \pard restores. A lineSpacing of 0 leaves the
// natural height, a positive one is a minimum and a negative one an exact height; with
// lineMultiple a positive value counts in 240ths of a line.
struct ParaProps {
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justified
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    std::vector<std::pair<int, int>> tabs;  // (position in twips, QTextOption::TabType)
    int nextTabType = QTextOption::LeftTab;
};

// What a group can change. It is copied when a group opens and dropped when it closes, which is
// how formats return to their former values. The two opens flags mark only the group that holds
// the \pict or \object word itself.
struct State {
    Dest dest = Dest::Text;
    CharProps chr;
    ParaProps para;
    int unicodeSkip = 1;  // \ucN
    bool opensPicture = false;
    bool opensObject = false;
};

struct FontEntry {
    QString name;
    int charset = 0;
};

// One \pict group while it is read. Goal sizes are in twips and scales in percent, while picw and
// pich are pixels, or hundredths of a millimetre for a metafile.
struct Picture {
    std::string words;  // the size and kind words, to be written back
    enum Kind { None, Png, Jpeg, Dib, Bitmap, Metafile } kind = None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int bitsPixel = 1, widthBytes = 0;
    std::vector<uint8_t> data;
    // Set once bytes had to be left out. The data is then incomplete, so it is neither decoded nor
    // written back.
    bool tooLarge = false;
    // The first hex digit of a byte still waiting for its second, or -1.
    int pendingNibble = -1;
};

struct Object {
    int width = 0, height = 0, scalex = 100, scaley = 100;
    bool hasResult = false;
};

// Takes the wide type so that a scaled size can be computed without overflow and is narrowed only
// after clamping.
int ClampSide(long long twips) {
    return static_cast<int>(std::clamp<long long>(twips, 0, CRtfReader::kMaxPictureTwips));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A bitmap in the device-dependent form: rows of widthBytes bytes, top row first.
QImage DecodeBitmap(const Picture& p) {
    if (p.picw <= 0 || p.pich <= 0 || p.widthBytes <= 0)
        return {};
    // The copy below reads pich rows, widthBytes apart, so shorter data is refused here.
    const size_t need = static_cast<size_t>(p.widthBytes) * static_cast<size_t>(p.pich);
    if (p.data.size() < need)
        return {};
    QImage::Format format;
    switch (p.bitsPixel) {
    case 1: format = QImage::Format_Mono; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_RGB32; break;
    default: return {};
    }
    // The bytes a row needs without padding: 10 pixels at 1 bit take (10 + 7) / 8 = 2, at 24 bits
    // 30. Only these are copied, because widthBytes may include padding and QImage pads its rows
    // in its own way.
    const long long minRow = (static_cast<long long>(p.picw) * p.bitsPixel + 7) / 8;
    if (p.widthBytes < minRow)
        return {};
    QImage image(p.picw, p.pich, format);
    if (image.isNull())
        return {};
    // A monochrome image looks its bits up in a colour table: a clear bit is black, a set bit
    // white.
    if (format == QImage::Format_Mono) {
        image.setColorCount(2);
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
    }
    for (int y = 0; y < p.pich; ++y)
        std::memcpy(image.scanLine(y), p.data.data() + static_cast<size_t>(y) * p.widthBytes,
                    static_cast<size_t>(minRow));
    return image;
}

// A packed device-independent bitmap: the file header the data lacks is put
// in front, then the image reader takes it as a BMP file.
QImage DecodeDib(const std::vector<uint8_t>& dib) {
    // The fields read below lie within the first 40 bytes, the length of the plain information
    // header.
    if (dib.size() < 40)
        return {};
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(dib[at]) | static_cast<uint32_t>(dib[at + 1]) << 8 |
               static_cast<uint32_t>(dib[at + 2]) << 16 | static_cast<uint32_t>(dib[at + 3]) << 24;
    };
    const uint32_t headerSize = u32(0);
    if (headerSize < 40 || headerSize > dib.size())
        return {};
    const uint16_t bitCount = static_cast<uint16_t>(dib[14] | dib[15] << 8);
    const uint32_t compression = u32(16);
    // A count of 0 stands for the full palette at 8 bits or fewer, so 8 bits give 256 entries.
    // Deeper pictures keep 0 and have no palette to step over.
    uint32_t colors = u32(32);
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    if (colors > 256)
        return {};
    // Compression 3 means bit fields: behind a 40-byte header come three colour masks of 4 bytes
    // each, while longer headers contain them.
    uint32_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    // An 8-bit picture with a 40-byte header and a full palette has its pixels at 14 + 40 + 0 +
    // 256 * 4 = 1078.
    const uint64_t offset = 14ull + headerSize + masks + colors * 4ull;
    QByteArray file;
    file.reserve(static_cast<qsizetype>(dib.size() + 14));
    auto put32 = [&](uint64_t v) {
        for (int i = 0; i < 4; ++i)
            file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    file.append("BM", 2);
    put32(14ull + dib.size());  // file size
    put32(0);                   // two reserved words
    put32(offset);              // where the pixels start
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    QImage image;
    image.loadFromData(file, "BMP");
    return image;
}

QImage DecodeEncoded(const std::vector<uint8_t>& data, const char* format) {
    // The byte array only borrows the data, which must stay unchanged until the reader has
    // finished; both happen within this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size is asked for before the pixels are decoded, so a huge claim costs no memory. 8192
    // by 8192 is exactly the limit and still passes.
    const QSize size = reader.size();
    // A picture claiming an absurd pixel size is not decoded; it keeps its stated size.
    if (!size.isValid() || static_cast<long long>(size.width()) * size.height() > 64ll * 1024 * 1024)
        return {};
    return reader.read();
}

// Serves for one Run. The input, document and options are borrowed and must outlive the parser.
class Parser {
public:
    Parser(std::string_view rtf, QTextDocument& doc, const RtfReadOptions& options)
        : m_in(rtf), m_doc(doc), m_cursor(&doc), m_options(options) {}

    void Run();

private:
    // Input.
    bool AtEnd() const { return m_pos >= m_in.size(); }
    // Reads without a bounds test, so callers check AtEnd first.
    char Peek() const { return m_in[m_pos]; }

    // Structure.
    void OpenGroup();
    void CloseGroup();
    void ControlWord(const std::string& word, bool hasParam, int param);
    void ControlSymbol(char c);
    void Byte(uint8_t b, bool escaped);
    void Character(char16_t ch);
    bool SkippingUnicode();

    // Document building.
    State& Top() { return m_states.back(); }
    QTextCharFormat CharFormat(const CharProps& props) const;
    QTextBlockFormat BlockFormat(const ParaProps& props) const;
    void StartContent();
    void FlushRun();
    void EndParagraph();
    void FinishParagraph(const State& state);
    void InsertObject(const QTextCharFormat& format);
    void FinishPicture();
    void FinishObject();
    const FontEntry* Font(int index) const;

    std::string_view m_in;
    size_t m_pos = 0;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    const RtfReadOptions& m_options;

    // The bottom entry is a spare below the outermost group. Run stops before popping either of
    // these two, so Top always has a state to return.
    std::vector<State> m_states;
    int m_droppedDepth = 0;   // depth inside a group dropped for nesting too deep
    int m_unicodeSkipLeft = 0;
    bool m_finished = false;  // the outermost group has closed
    bool m_ignorableNext = false;  // "\\*" was read: an unknown destination word is dropped

    std::map<int, FontEntry> m_fonts;
    int m_defaultFont = 0;
    // The font number whose name is being read; -1 between entries, where bytes of the font table
    // are ignored.
    int m_fontBeingRead = -1;
    std::vector<QColor> m_colors;
    // The components since the last semicolon, -1 for one not given; all three at -1 make an
    // automatic colour.
    int m_red = -1, m_green = -1, m_blue = -1;

    Picture m_picture;
    // There is only one m_picture, so a \pict met while this is set is skipped instead of
    // overwriting it.
    bool m_inPicture = false;
    std::vector<Object> m_objects;

    // Characters not yet in the document. They all share m_runProps, which is why a change of
    // format must flush first.
    QString m_run;
    CharProps m_runProps;
    bool m_blockPending = false;  // a \par was read; the next content starts a paragraph
    bool m_anyContent = false;
};

// The main loop takes one brace, control word, escape or plain byte at a time. It ends when the
// outermost group closes, so whatever follows that brace is ignored.
void Parser::Run() {
    m_doc.clear();
    m_states.push_back(State{});
    m_states.back().dest = Dest::Skip;  // nothing counts before the outermost group opens
    bool opened = false;
    while (!AtEnd() && !m_finished) {
        const char c = m_in[m_pos++];
        // Dropped groups push no state, so their braces are counted here instead. An escaped
        // character is stepped over, or \} would count as a closing brace.
        if (m_droppedDepth > 0) {
            // Inside a group nested too deep: only its braces matter.
            if (c == '\\' && !AtEnd())
                ++m_pos;
            else if (c == '{')
                ++m_droppedDepth;
            else if (c == '}')
                --m_droppedDepth;
            continue;
        }
        if (c == '{') {
            if (!opened) {
                opened = true;
                // The outermost group gets its own copy of the state, which brings the stack to
                // two entries.
                m_states.back().dest = Dest::Text;
                m_states.push_back(m_states.back());
                continue;
            }
            OpenGroup();
        } else if (c == '}') {
            // Two entries mean that this brace closes the outermost group. Its formats are still
            // on top and are needed for the last paragraph.
            if (m_states.size() <= 2) {
                FinishParagraph(Top());
                m_finished = true;
                break;
            }
            CloseGroup();
        } else if (c == '\\') {
            if (AtEnd())
                break;
            const char next = Peek();
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                std::string word;
                while (!AtEnd() && ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z'))) {
                    // The whole word is consumed but only 32 letters are kept. That is longer than
                    // any word compared below, so a cut word cannot match one by accident.
                    if (word.size() < 32)
                        word.push_back(Peek());
                    ++m_pos;
                }
                bool negative = false;
                bool hasParam = false;
                long long value = 0;
                // A minus belongs to the word only when a digit follows; otherwise it stays in the
                // input and is read as text.
                if (!AtEnd() && Peek() == '-' && m_pos + 1 < m_in.size() && m_in[m_pos + 1] >= '0' &&
                    m_in[m_pos + 1] <= '9') {
                    negative = true;
                    ++m_pos;
                }
                int digits = 0;
                while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
                    hasParam = true;
                    // Ten digits fit easily in 64 bits, and further ones are consumed without
                    // counting. 99999999999 is read as 9999999999 and clamped to 2147483647 below.
                    if (digits++ < 10)
                        value = value * 10 + (Peek() - '0');
                    ++m_pos;
                }
                // A single space ends the word and is part of it; a second space would be text.
                if (!AtEnd() && Peek() == ' ')
                    ++m_pos;
                value = std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX);
                // Tested only after the word and its number are consumed, so a whole control word
                // counts as one fallback character.
                if (SkippingUnicode())
                    continue;
                ControlWord(word, hasParam, static_cast<int>(value));
            } else {
                ++m_pos;
                if (next == '\'') {
                    // Two hex digits make a byte: \'e9 gives 14 * 16 + 9 = 233. In a broken escape
                    // only the backslash and apostrophe are dropped, so the 4g of \'4g is then
                    // read as text.
                    int hi = m_pos < m_in.size() ? HexValue(m_in[m_pos]) : -1;
                    int lo = m_pos + 1 < m_in.size() ? HexValue(m_in[m_pos + 1]) : -1;
                    if (hi < 0 || lo < 0)
                        continue;  // a broken escape is dropped
                    m_pos += 2;
                    if (SkippingUnicode())
                        continue;
                    Byte(static_cast<uint8_t>(hi * 16 + lo), true);
                } else {
                    if (SkippingUnicode())
                        continue;
                    ControlSymbol(next);
                }
            }
        } else if (c == '\r' || c == '\n') {
            // Line ends in the file carry no meaning.
        } else {
            if (SkippingUnicode())
                continue;
            Byte(static_cast<uint8_t>(c), false);
        }
    }
    // Two entries show that a group was opened, so there may be a paragraph to finish.
    if (!m_finished && m_states.size() >= 2)
        FinishParagraph(Top());  // a document cut short keeps what it had
    FlushRun();
}

// Uses up one fallback character if any is due. It must be asked exactly once for each byte,
// escape or word; braces instead end the skipping in OpenGroup and CloseGroup.
bool Parser::SkippingUnicode() {
    if (m_unicodeSkipLeft > 0) {
        --m_unicodeSkipLeft;
        return true;
    }
    return false;
}

void Parser::OpenGroup() {
    m_unicodeSkipLeft = 0;
    if (static_cast<int>(m_states.size()) > CRtfReader::kMaxGroupDepth) {
        // Nothing is pushed, so the matching brace must not pop either: Run counts this group down
        // to zero and then carries on in the present one.
        m_droppedDepth = 1;
        return;
    }
    State next = Top();
    // Without this an inner group's closing brace would finish the picture or object of the group
    // around it.
    next.opensPicture = false;
    next.opensObject = false;
    m_states.push_back(next);
}

void Parser::CloseGroup() {
    m_unicodeSkipLeft = 0;
    State closing = Top();
    // Only the end of the table itself abandons an unfinished entry. A group inside an entry
    // leaves it open, so the name can go on after it.
    if (closing.dest == Dest::FontTable && m_fontBeingRead >= 0 && m_states.size() >= 2 &&
        m_states[m_states.size() - 2].dest != Dest::FontTable) {
        m_fontBeingRead = -1;
    }
    // Popped before the picture or object is finished: those look at Top for the surrounding
    // group's destination and character format.
    m_states.pop_back();
    if (closing.opensPicture)
        FinishPicture();
    if (closing.opensObject)
        FinishObject();
    // Paragraph formats set inside a group hold for text after it only until
    // the next \par; what ends a paragraph takes the formats of its time.
}

// A negative or unknown number falls back to the default font. The result is null when the table
// lacks that too, so callers test it.
const FontEntry* Parser::Font(int index) const {
    auto it = m_fonts.find(index < 0 ? m_defaultFont : index);
    if (it == m_fonts.end())
        it = m_fonts.find(m_defaultFont);
    return it == m_fonts.end() ? nullptr : &it->second;
}

QTextCharFormat Parser::CharFormat(const CharProps& props) const {
    QTextCharFormat format;
    const FontEntry* font = Font(props.font);
    // A font without a name, or no font at all, takes the face from the options.
    QString face = font && !font->name.isEmpty() ? font->name : m_options.defaultFace;
    format.setFontFamilies(QStringList{face});
    format.setFontPointSize(props.halfPoints / 2.0);
    format.setFontWeight(props.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(props.italic);
    format.setFontUnderline(props.underline);
    format.setFontStrikeOut(props.strike);
    // An automatic entry is an invalid colour. It sets no foreground, nor does an index beyond the
    // table, and the text then keeps the document's own colour.
    if (props.color > 0 && props.color < static_cast<int>(m_colors.size()) && m_colors[props.color].isValid())
        format.setForeground(m_colors[props.color]);
    else if (props.color == 0 && !m_colors.empty() && m_colors[0].isValid())
        format.setForeground(m_colors[0]);
    if (props.vertical == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // The exact half-points are kept as a property, because the offset Qt draws with is relative
    // to the size: 6 at 24 half-points is 25 percent.
    if (props.raise != 0) {
        format.setProperty(RtfFormat::kRaise, props.raise);
        format.setBaselineOffset(props.raise * 100.0 / std::max(props.halfPoints, 1));
    }
    // By now the text is Unicode, so this mark is what still tells that it came from a Symbol
    // font.
    if (font && font->charset == kSymbolCharset)
        format.setProperty(RtfFormat::kSymbolCharset, true);
    return format;
}

QTextBlockFormat Parser::BlockFormat(const ParaProps& p) const {
    QTextBlockFormat format;
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // The index needs no test, since ControlWord sets align only to values from 0 to 3.
    format.setAlignment(kAlign[p.align]);
    // 720 twips make 48 pixels. Negative margins and spacings become 0, but the first-line indent
    // below may be negative, which gives a hanging indent.
    format.setLeftMargin(std::max(p.leftIndent, 0) / kTwipsPerPixel);
    format.setRightMargin(std::max(p.rightIndent, 0) / kTwipsPerPixel);
    format.setTextIndent(p.firstIndent / kTwipsPerPixel);
    format.setTopMargin(std::max(p.spaceBefore, 0) / kTwipsPerPixel);
    format.setBottomMargin(std::max(p.spaceAfter, 0) / kTwipsPerPixel);
    // With lineMultiple, 360 gives 360 * 100 / 240 = 150 percent. Without it, 300 means at least
    // 20 pixels and -300 exactly 20.
    if (p.lineSpacing != 0) {
        if (p.lineMultiple && p.lineSpacing > 0)
            format.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            format.setLineHeight(p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(-static_cast<qreal>(p.lineSpacing) / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        // A decimal tab aligns on the full stop; the other kinds have no delimiter.
        for (const auto& [position, type] : p.tabs)
            tabs.append(QTextOption::Tab(position / kTwipsPerPixel, static_cast<QTextOption::TabType>(type),
                                         type == QTextOption::DelimiterTab ? QChar('.') : QChar()));
        format.setTabPositions(tabs);
    }
    return format;
}

// Creates the paragraph announced by an earlier \par, but only now that something goes into it.
// Whatever adds content must call this first, or it would land in the paragraph already finished.
void Parser::StartContent() {
    if (m_blockPending) {
        FlushRun();
        m_cursor.insertBlock(BlockFormat(Top().para), CharFormat(Top().chr));
        m_blockPending = false;
    }
    m_anyContent = true;
}

// Uses the formats stored with the run: by the time it is flushed the state on top may already
// have changed.
void Parser::FlushRun() {
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, CharFormat(m_runProps));
    m_run.clear();
}

// In "a\par\par b" the second \par finds a block pending, so StartContent creates the empty middle
// paragraph, and the result is three paragraphs.
void Parser::EndParagraph() {
    StartContent();  // an empty paragraph before this one is a paragraph too
    FlushRun();
    FinishParagraph(Top());
    // Set last, because FinishParagraph does nothing while a block is pending.
    m_blockPending = true;
}

// The paragraph being read ends: its mark takes the formats in force now.
// A closing \par ends the last paragraph rather than starting an empty one.
void Parser::FinishParagraph(const State& state) {
    // The cursor still stands in a paragraph that has its formats; words read since then must not
    // change it.
    if (m_blockPending)
        return;
    FlushRun();
    m_cursor.setBlockFormat(BlockFormat(state.para));
    m_cursor.setBlockCharFormat(CharFormat(state.chr));
}

// Adds one UTF-16 unit to the run, and starts a new run when the format differs from that of the
// characters gathered so far. Outside document text the character is dropped.
void Parser::Character(char16_t ch) {
    State& s = Top();
    if (s.dest != Dest::Text)
        return;
    StartContent();
    if (!m_run.isEmpty() && !(m_runProps == s.chr))
        FlushRun();
    if (m_run.isEmpty())
        m_runProps = s.chr;
    m_run.append(QChar(ch));
}

// Handles a data byte by destination. The escaped flag marks a byte that came from a backslash
// sequence, which counts as text where a raw one may not.
void Parser::Byte(uint8_t b, bool escaped) {
    State& s = Top();
    switch (s.dest) {
    case Dest::Text: {
        if (b == 0)
            return;
        if (b == '\t') {
            Character(u'\t');
            return;
        }
        // Raw control bytes are noise in the file; only escaped ones are taken as characters.
        if (b < 0x20 && !escaped)
            return;
        const FontEntry* font = Font(s.chr.font);
        // The same byte is a different character in a Symbol font, so the font in force picks the
        // table.
        Character(font && font->charset == kSymbolCharset ? SymbolToUnicode(b) : Windows1252ToUnicode(b));
        return;
    }
    case Dest::FontTable: {
        if (m_fontBeingRead < 0)
            return;
        // The semicolon completes the name. Until the next \f the table's bytes then have no entry
        // to go to.
        if (b == ';') {
            m_fonts[m_fontBeingRead].name = m_fonts[m_fontBeingRead].name.trimmed();
            m_fontBeingRead = -1;
        } else if (b >= 0x20) {
            QString& name = m_fonts[m_fontBeingRead].name;
            if (name.size() < 64)
                name.append(QChar(Windows1252ToUnicode(b)));
        }
        return;
    }
    case Dest::ColorTable:
        // Each semicolon adds one entry, so ";\red255;" makes entry 0 automatic and entry 1 pure
        // red, its missing components counting as 0.
        if (b == ';') {
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.emplace_back();  // "auto": the default text colour
            else
                m_colors.emplace_back(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Dest::Picture: {
        if (escaped)
            return;
        // Two digits make a byte: 4 and then 1 give 4 * 16 + 1 = 65. Other characters are passed
        // over without losing a waiting digit, and an odd digit at the end is dropped.
        const int v = HexValue(static_cast<char>(b));
        if (v < 0)
            return;
        if (m_picture.pendingNibble < 0) {
            m_picture.pendingNibble = v;
            return;
        }
        if (m_picture.data.size() < CRtfReader::kMaxPictureBytes)
            m_picture.data.push_back(static_cast<uint8_t>(m_picture.pendingNibble * 16 + v));
        else
            m_picture.tooLarge = true;
        m_picture.pendingNibble = -1;
        return;
    }
    case Dest::Skip:
    case Dest::Object:
        return;
    }
}

void Parser::ControlSymbol(char c) {
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // Marked as escaped and sent through Byte, so that in a Symbol font these characters are
        // mapped like any other byte.
        Byte(static_cast<uint8_t>(c), true);
        break;
    case '*':
        // An ignorable destination: dropped unless we know its word (none of
        // the words this reader acts on needs it, except the picture wrapper).
        m_ignorableNext = true;
        break;
    // These three are a no-break space, an optional hyphen and a no-break hyphen.
    case '~': Character(u'\u00A0'); break;
    case '-': Character(u'\u00AD'); break;
    case '_': Character(u'\u2011'); break;
    // A backslash before a line end means the same as \par, unlike a bare line end, which Run
    // ignores.
    case '\n':
    case '\r':
        if (Top().dest == Dest::Text)
            EndParagraph();
        break;
    case '\t': Character(u'\t'); break;
    default: break;
    }
}


int ClampTwips(int v) { return std::clamp(v, -32767, 32767); }

// The paragraph's measures in twips and the fields they set.
int ParaProps::*ParagraphTwips(const std::string& word) {
    // A new measure needs only a row here and its use in BlockFormat; ControlWord stores it
    // through the returned member pointer.
    static const std::pair<const char*, int ParaProps::*> kMeasures[] = {
        {"li", &ParaProps::leftIndent},  {"ri", &ParaProps::rightIndent}, {"fi", &ParaProps::firstIndent},
        {"sb", &ParaProps::spaceBefore}, {"sa", &ParaProps::spaceAfter},  {"sl", &ParaProps::lineSpacing},
    };
    for (const auto& [name, field] : kMeasures) {
        if (word == name)
            return field;
    }
    return nullptr;
}

// The picture's numeric words and the fields they set.
int Picture::*PictureNumber(const std::string& word) {
    static const std::pair<const char*, int Picture::*> kNumbers[] = {
        {"picw", &Picture::picw},          {"pich", &Picture::pich},         {"picwgoal", &Picture::goalw},
        {"pichgoal", &Picture::goalh},     {"picscalex", &Picture::scalex},  {"picscaley", &Picture::scaley},
        {"wbmbitspixel", &Picture::bitsPixel}, {"wbmwidthbytes", &Picture::widthBytes},
    };
    for (const auto& [name, field] : kNumbers) {
        if (word == name)
            return field;
    }
    return nullptr;
}

// Works in stages whose order matters: raw data, destination words, skipped words, the ignorable
// mark, the words of special destinations, and last the characters and formats that count only in
// document text.
void Parser::ControlWord(const std::string& word, bool hasParam, int param) {
    State& s = Top();
    const bool ignorable = m_ignorableNext;
    // Cleared for every word, so a \* bears only on the word right after it.
    m_ignorableNext = false;
    // A toggle without a number switches on: \b and \b1 start bold, \b0 ends it.
    const bool on = !hasParam || param != 0;

    // Comes first whatever the destination, because the raw bytes may contain braces and
    // backslashes that must not be read as RTF.
    if (word == "bin") {
        // Raw bytes follow; their count cannot reach past the input.
        const size_t n = std::min<size_t>(param > 0 ? static_cast<size_t>(param) : 0, m_in.size() - m_pos);
        if (s.dest == Dest::Picture) {
            // Keeps what still fits under the limit. The inner minimum stops the unsigned
            // subtraction from wrapping round. Bytes that are not kept are still stepped over
            // below.
            const size_t keep = std::min(n, CRtfReader::kMaxPictureBytes - std::min(m_picture.data.size(), CRtfReader::kMaxPictureBytes));
            m_picture.data.insert(m_picture.data.end(), m_in.begin() + static_cast<std::ptrdiff_t>(m_pos),
                                  m_in.begin() + static_cast<std::ptrdiff_t>(m_pos + keep));
            if (keep < n)
                m_picture.tooLarge = true;
        }
        m_pos += n;
        return;
    }

    // Destinations.
    if (word == "fonttbl") {
        s.dest = Dest::FontTable;
        return;
    }
    if (word == "colortbl") {
        s.dest = Dest::ColorTable;
        // Colour numbers count from the start of the table, so a second table replaces the first
        // instead of extending it.
        m_colors.clear();
        return;
    }
    if (word == "pict") {
        if (s.dest != Dest::Text || m_inPicture) {
            s.dest = Dest::Skip;
            return;
        }
        m_picture = Picture{};
        m_inPicture = true;
        s.dest = Dest::Picture;
        // Makes CloseGroup call FinishPicture for this group and for none inside it.
        s.opensPicture = true;
        return;
    }
    if (word == "object") {
        // The list holds the objects now open, one inside another, so this limits nesting and not
        // their total number.
        if (s.dest != Dest::Text || m_objects.size() >= 16) {
            s.dest = Dest::Skip;
            return;
        }
        m_objects.push_back(Object{});
        s.dest = Dest::Object;
        s.opensObject = true;
        return;
    }
    if (word == "result") {
        if (s.dest == Dest::Object && !m_objects.empty()) {
            // The result goes into the document as ordinary text and pictures, and this mark keeps
            // FinishObject from adding an empty box as well.
            m_objects.back().hasResult = true;
            s.dest = Dest::Text;
        } else {
            s.dest = Dest::Skip;
        }
        return;
    }
    // Must come before the ignorable test: the word usually follows \*, and the group would be
    // dropped together with its picture.
    if (word == "shppict")
        return;  // the picture inside is read; its plain-picture twin is then skipped
    // Groups whose content is not document text. A field's instruction is listed but its result is
    // not, so a field shows the text it last produced.
    static const char* const kSkipped[] = {
        "nonshppict", "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "fldinst", "objdata", "objclass", "objname",
        "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "pgdsctbl", "panose", "falt", "template",
        "userprops", "docvar", "xe", "tc", "bkmkstart", "bkmkend", "pn", "fchars", "lchars",
    };
    for (const char* skipped : kSkipped) {
        if (word == skipped) {
            s.dest = Dest::Skip;
            return;
        }
    }
    // Reached only by words not handled above. Inside a picture this also keeps the hex digits of
    // an unknown inner group out of the picture's data.
    if (ignorable) {
        s.dest = Dest::Skip;
        return;
    }

    switch (s.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        if (word == "f") {
            m_fontBeingRead = param;
            // Starts the entry afresh, so a repeated number replaces the earlier font. \fcharset
            // must follow, since it belongs to the number read last.
            m_fonts[param] = FontEntry{};
        } else if (word == "fcharset" && m_fontBeingRead >= 0 && m_fonts.count(m_fontBeingRead)) {
            m_fonts[m_fontBeingRead].charset = param;
        }
        return;
    case Dest::ColorTable:
        if (word == "red")
            m_red = std::clamp(param, 0, 255);
        else if (word == "green")
            m_green = std::clamp(param, 0, 255);
        else if (word == "blue")
            m_blue = std::clamp(param, 0, 255);
        return;
    case Dest::Picture: {
        Picture& p = m_picture;
        if (word == "pngblip")
            p.kind = Picture::Png;
        else if (word == "jpegblip")
            p.kind = Picture::Jpeg;
        else if (word == "dibitmap")
            p.kind = Picture::Dib;
        else if (word == "wbitmap")
            p.kind = Picture::Bitmap;
        else if (word == "emfblip" || word == "wmetafile" || word == "pmmetafile" || word == "macpict")
            p.kind = Picture::Metafile;
        else if (const auto field = PictureNumber(word))
            p.*field = param;
        else if (word != "wbmplanes" && word != "picbmp" && word != "bliptag" && word != "blipupi")
            return;
        // Words need no separator, as each starts with a backslash: \picw100\pich50. The length is
        // tested before adding, so the last word is stored whole. Words this reader does not know
        // have returned above.
        if (p.words.size() < 512)
            p.words += "\\" + word + (hasParam ? std::to_string(param) : std::string());
        return;
    }
    case Dest::Object: {
        // An object is open whenever this destination is in force, so the list is not empty here.
        Object& o = m_objects.back();
        if (word == "objw")
            o.width = param;
        else if (word == "objh")
            o.height = param;
        else if (word == "objscalex")
            o.scalex = param;
        else if (word == "objscaley")
            o.scaley = param;
        return;
    }
    case Dest::Text:
        break;
    }

    // Characters.
    static const std::pair<const char*, char16_t> kCharacters[] = {
        {"tab", u'\t'},        {"line", u'\u2028'},   {"emdash", u'\u2014'}, {"endash", u'\u2013'},
        {"bullet", u'\u2022'}, {"lquote", u'\u2018'}, {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'},
        {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},
        {"zwj", u'\u200D'},    {"zwnj", u'\u200C'},
    };
    for (const auto& [name, ch] : kCharacters) {
        if (word == name) {
            Character(ch);
            return;
        }
    }
    // Sections and page breaks do no more than end the paragraph.
    if (word == "par" || word == "sect" || word == "page") {
        EndParagraph();
    } else if (word == "u") {
        // The number is a signed 16-bit value, so codes above 32767 arrive negative: -3913 + 65536
        // = 61623, which is 0xF0B7.
        char16_t ch = static_cast<char16_t>(param < 0 ? param + 65536 : param);
        const FontEntry* font = Font(s.chr.font);
        // Symbol fonts may name their characters in the private range from 0xF000; 0xF0B7 is byte
        // 0xB7 of the font and goes through the same table as a plain byte.
        if (font && font->charset == kSymbolCharset && ch >= 0xF020 && ch <= 0xF0FF)
            ch = SymbolToUnicode(static_cast<uint8_t>(ch - 0xF000));
        Character(ch);
        m_unicodeSkipLeft = s.unicodeSkip;
    } else if (word == "uc") {
        s.unicodeSkip = std::clamp(param, 0, 16);
    } else if (word == "plain") {
        s.chr = CharProps{};
    } else if (word == "f") {
        s.chr.font = param;
    } else if (word == "fs") {
        // A missing, zero or negative size falls back to 12 points.
        s.chr.halfPoints = param <= 0 ? 24 : std::min(param, 3276);
    } else if (word == "cf") {
        s.chr.color = std::max(param, 0);
    } else if (word == "b") {
        s.chr.bold = on;
    } else if (word == "i") {
        s.chr.italic = on;
    } else if (word == "strike" || word == "striked") {
        s.chr.strike = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
               word == "ulth" || word == "ulwave") {
        s.chr.underline = on;
    } else if (word == "ulnone") {
        s.chr.underline = false;
    } else if (word == "super") {
        s.chr.vertical = 1;
    } else if (word == "sub") {
        s.chr.vertical = 2;
    } else if (word == "nosupersub") {
        s.chr.vertical = 0;
        s.chr.raise = 0;
    } else if (word == "up") {
        // Without a number the shift is 6 half-points, that is 3 points; \dn below does the same
        // downwards.
        s.chr.raise = std::clamp(hasParam ? param : 6, -1000, 1000);
    } else if (word == "dn") {
        s.chr.raise = -std::clamp(hasParam ? param : 6, -1000, 1000);
    } else if (word == "pard") {
        s.para = ParaProps{};
    } else if (word == "ql") {
        s.para.align = 0;
    } else if (word == "qc") {
        s.para.align = 1;
    } else if (word == "qr") {
        s.para.align = 2;
    } else if (word == "qj") {
        s.para.align = 3;
    } else if (const auto field = ParagraphTwips(word)) {
        s.para.*field = ClampTwips(param);
    } else if (word == "slmult") {
        s.para.lineMultiple = param == 1;
    } else if (word == "tqr") {
        s.para.nextTabType = QTextOption::RightTab;
    } else if (word == "tqc") {
        s.para.nextTabType = QTextOption::CenterTab;
    } else if (word == "tqdec") {
        s.para.nextTabType = QTextOption::DelimiterTab;
    } else if (word == "tx") {
        // The kind words act on the next \tx only, so \tqr\tx1440 puts a right tab at 96 pixels
        // and the following stop is a left one again. Stops beyond 64 are ignored but still reset
        // the kind.
        if (s.para.tabs.size() < 64 && param >= 0)
            s.para.tabs.emplace_back(ClampTwips(param), s.para.nextTabType);
        s.para.nextTabType = QTextOption::LeftTab;
    } else if (word == "deff") {
        // Only the number is stored and Font looks it up later, so this word may come before the
        // font table.
        m_defaultFont = param;
    } else if (word == "deftab") {
        if (param > 0) {
            // The distance applies to the whole document, wherever the word stands; the option is
            // read first to leave its other settings alone.
            QTextOption option = m_doc.defaultTextOption();
            option.setTabStopDistance(ClampTwips(param) / kTwipsPerPixel);
            m_doc.setDefaultTextOption(option);
        }
    }
    // Every other word (the code page among them: the data is Windows-1252) changes nothing.
}

// Rebuilds the picture group from the words kept and the bytes. The data comes out as hex even if
// it was read as raw \bin bytes; when it was too large, only the words remain.
QByteArray PictureSource(const Picture& p) {
    QByteArray source = "{\\pict" + QByteArray::fromStdString(p.words);
    if (!p.tooLarge && !p.data.empty()) {
        static const char kHex[] = "0123456789abcdef";
        source.reserve(source.size() + static_cast<qsizetype>(p.data.size() * 2 + p.data.size() / 64 + 4));
        for (size_t i = 0; i < p.data.size(); ++i) {
            // Also true for the first byte, and needed there: the line break ends the last control
            // word, whose number would otherwise run on into the hex digits.
            if (i % 64 == 0)
                source.append('\n');
            source.append(kHex[p.data[i] >> 4]);
            source.append(kHex[p.data[i] & 15]);
        }
    }
    source.append('}');
    return source;
}

void Parser::FinishPicture() {
    // Cleared before any return, or every later picture would be skipped.
    m_inPicture = false;
    const Picture& p = m_picture;
    if (Top().dest != Dest::Text)
        return;
    QImage image;
    if (!p.tooLarge) {
        switch (p.kind) {
        case Picture::Png: image = DecodeEncoded(p.data, "PNG"); break;
        case Picture::Jpeg: image = DecodeEncoded(p.data, "JPEG"); break;
        case Picture::Dib: image = DecodeDib(p.data); break;
        case Picture::Bitmap: image = DecodeBitmap(p); break;
        // Metafiles are not decoded: they keep their stated size and their source but have no
        // image to draw.
        case Picture::Metafile:
        case Picture::None: break;
        }
    }
    // The stated size: the goal size scaled, else the native size (pixels at
    // 96 per inch for bitmaps, hundredths of a millimetre for metafiles).
    auto side = [&](int goal, int scale, int native, int decoded) -> int {
        long long twips;
        // A goal of 1440 at 50 percent gives 720 twips. Without a goal, 2540 hundredths of a
        // millimetre or 96 pixels each give 1440. The decoded size serves only when the words give
        // no native one.
        if (goal > 0)
            twips = static_cast<long long>(goal) * std::max(scale, 0) / 100;
        else if (p.kind == Picture::Metafile)
            twips = static_cast<long long>(native) * 1440 / 2540 * std::max(scale, 0) / 100;
        else
            twips = static_cast<long long>(native > 0 ? native : decoded) * 15 * std::max(scale, 0) / 100;
        return ClampSide(twips);
    };
    QTextCharFormat format = CharFormat(Top().chr);
    format.setObjectType(RtfFormat::kPictureObject);
    format.setProperty(RtfFormat::kPictureWidth, side(p.goalw, p.scalex, p.picw, image.width()));
    format.setProperty(RtfFormat::kPictureHeight, side(p.goalh, p.scaley, p.pich, image.height()));
    if (!image.isNull())
        format.setProperty(RtfFormat::kPictureImage, image);
    format.setProperty(RtfFormat::kPictureSource, PictureSource(p));
    InsertObject(format);
}

void Parser::FinishObject() {
    // Copied, because the entry is gone after the pop, which must happen even when nothing is
    // inserted.
    const Object o = m_objects.back();
    m_objects.pop_back();
    if (o.hasResult || Top().dest != Dest::Text)
        return;
    // An object without a result picture: an empty box of its stated size.
    const int w = ClampSide(static_cast<long long>(o.width) * std::max(o.scalex, 0) / 100);
    const int h = ClampSide(static_cast<long long>(o.height) * std::max(o.scaley, 0) / 100);
    QTextCharFormat format = CharFormat(Top().chr);
    format.setObjectType(RtfFormat::kPictureObject);
    format.setProperty(RtfFormat::kPictureWidth, w);
    format.setProperty(RtfFormat::kPictureHeight, h);
    // The scale is already in these sizes, so none is written: a width of 1000 at 50 percent is
    // given back as \objw500.
    format.setProperty(RtfFormat::kPictureSource,
                       QByteArray("{\\object\\objemb\\objw") + QByteArray::number(w) + "\\objh" + QByteArray::number(h) + "}");
    InsertObject(format);
}

void Parser::InsertObject(const QTextCharFormat& format) {
    StartContent();
    // Text read before the object must enter the document first, or the object would stand ahead
    // of it.
    FlushRun();
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

}  // namespace

CRtfReader::CRtfReader(RtfReadOptions options) : m_options(std::move(options)) {}

// Fills the document in either case; the result tells only whether the input was taken as RTF.
bool CRtfReader::Read(std::string_view rtf, QTextDocument& doc) const {
    const bool undo = doc.isUndoRedoEnabled();
    // Loading must not become an undo step. The caller's setting is put back at the end.
    doc.setUndoRedoEnabled(false);
    CRtfPictureHandler::Install(doc);
    // The signature must be the very first bytes; with anything before it, even a space, the input
    // is shown as plain text.
    const bool isRtf = rtf.substr(0, 5) == "{\\rtf";
    if (isRtf) {
        Parser parser(rtf, doc, m_options);
        parser.Run();
    } else {
        QTextCharFormat format;
        format.setFont(doc.defaultFont());
        ReadText(rtf, doc, format);
    }
    doc.setUndoRedoEnabled(undo);
    return isRtf;
}

// Replaces the document with plain text, one paragraph for each line, all in the given format. A
// zero byte ends the text early.
void CRtfReader::ReadText(std::string_view text, QTextDocument& doc, const QTextCharFormat& format) {
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.setBlockCharFormat(format);
    QString line;
    size_t i = 0;
    for (; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            cursor.insertText(line, format);
            line.clear();
            // A carriage return and line feed together make one break, while either alone makes
            // its own. A break at the very end leaves an empty last paragraph, unlike a closing
            // \par in RTF.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            cursor.insertBlock(QTextBlockFormat(), format);
            continue;
        }
        line.append(QChar(Windows1252ToUnicode(static_cast<uint8_t>(c))));
    }
    // The last line has no break behind it, so the loop has not inserted it yet.
    cursor.insertText(line, format);
}
