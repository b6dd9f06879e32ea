/*
 * Turns a QTextDocument into one RTF string. RTF puts its font and colour tables ahead of the
 * text, which refers to them by index, so the document is walked first to gather the tables and
 * again to write the paragraphs. Both walks must see the same formats, or a lookup falls back to
 * entry 0. Output gathers in a single string, and the state lasts for one document.
 */
#include "platform/qt/RtfWriter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Windows1252.h"
#include "platform/qt/RtfPicture.h"
#include "platform/qt/SymbolCharset.h"

namespace {

// RTF measures in twips, 1440 to the inch; at 96 pixels to the inch that is 15 per pixel, so a
// 48-pixel indent becomes 720.
constexpr qreal kTwipsPerPixel = 15.0;

QString FaceOf(const QTextCharFormat& format) {
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// The code page's byte for a character, or -1 when it has none.
int AnsiByte(char16_t ch) {
    // A '?' coming back for any other character means the code page lacks it. The unsigned cast
    // keeps high bytes positive, so 0xE9 gives 233 and cannot be mistaken for -1.
    const char b = UnicodeToWindows1252(ch);
    return b == '?' && ch != u'?' ? -1 : static_cast<uint8_t>(b);
}

bool IsSymbol(const QTextCharFormat& format) {
    return format.boolProperty(RtfFormat::kSymbolCharset);
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc) {}
    std::string Run();

private:
    void Collect(const QTextCharFormat& format);
    int FontIndex(const QTextCharFormat& format) const;
    int ColorIndex(const QTextCharFormat& format) const;
    void CharWords(const QTextCharFormat& format);
    void ParagraphWords(const QTextBlockFormat& format);
    void Text(const QString& text, bool symbol);
    void Word(const char* word, int value) { m_out += word + std::to_string(value); }

    const QTextDocument& m_doc;
    // A face used both with and without the Symbol charset takes two entries, because the charset
    // is stated per font entry.
    std::vector<std::pair<QString, bool>> m_fonts;  // face, Symbol charset
    std::vector<QColor> m_colors;                   // from index 1; index 0 is "auto"
    std::string m_out;
};

void Writer::Collect(const QTextCharFormat& format) {
    const std::pair<QString, bool> font{FaceOf(format), IsSymbol(format)};
    if (!font.first.isEmpty() && std::find(m_fonts.begin(), m_fonts.end(), font) == m_fonts.end())
        m_fonts.push_back(font);
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor color = format.foreground().color();
        if (std::find(m_colors.begin(), m_colors.end(), color) == m_colors.end())
            m_colors.push_back(color);
    }
}

// A format without a face is never collected and gets index 0, an entry that Run guarantees
// exists.
int Writer::FontIndex(const QTextCharFormat& format) const {
    const std::pair<QString, bool> font{FaceOf(format), IsSymbol(format)};
    const auto it = std::find(m_fonts.begin(), m_fonts.end(), font);
    return it == m_fonts.end() ? 0 : static_cast<int>(it - m_fonts.begin());
}

// Adds one to the position because entry 0 is the automatic colour: the first collected colour is
// \cf1, and 0 makes CharWords write no colour word.
int Writer::ColorIndex(const QTextCharFormat& format) const {
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return 0;
    const auto it = std::find(m_colors.begin(), m_colors.end(), format.foreground().color());
    return it == m_colors.end() ? 0 : static_cast<int>(it - m_colors.begin()) + 1;
}

// \plain resets the character state, so only properties that differ from the default need a word
// and nothing leaks from the previous fragment.
void Writer::CharWords(const QTextCharFormat& format) {
    m_out += "\\plain";
    Word("\\f", FontIndex(format));
    const qreal points = format.fontPointSize();
    // \fs counts half-points: 10.5 points gives 21, and a format without a point size gets 24,
    // which is 12 points.
    Word("\\fs", points > 0 ? qRound(points * 2) : 24);
    if (format.fontWeight() > QFont::Medium)
        m_out += "\\b";
    if (format.fontItalic())
        m_out += "\\i";
    if (format.fontUnderline())
        m_out += "\\ul";
    if (format.fontStrikeOut())
        m_out += "\\strike";
    if (const int color = ColorIndex(format))
        Word("\\cf", color);
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_out += "\\sub";
    // The value is written unscaled; \dn takes a positive distance, hence the changed sign.
    const int raise = format.intProperty(RtfFormat::kRaise);
    if (raise > 0)
        Word("\\up", raise);
    else if (raise < 0)
        Word("\\dn", -raise);
    // The space ends the last control word and is swallowed by the reader. Without it, text
    // starting with 7 after \fs24 would read as \fs247.
    m_out += ' ';
}

// \pard clears the previous paragraph's settings, which is why left alignment and zero measures
// can be left out.
void Writer::ParagraphWords(const QTextBlockFormat& format) {
    m_out += "\\pard";
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        m_out += "\\qc";
    else if (align & Qt::AlignRight)
        m_out += "\\qr";
    else if (align & Qt::AlignJustify)
        m_out += "\\qj";
    auto twips = [](qreal pixels) { return qRound(pixels * kTwipsPerPixel); };
    if (const int v = twips(format.leftMargin()))
        Word("\\li", v);
    if (const int v = twips(format.rightMargin()))
        Word("\\ri", v);
    if (const int v = twips(format.textIndent()))
        Word("\\fi", v);
    if (const int v = twips(format.topMargin()))
        Word("\\sb", v);
    if (const int v = twips(format.bottomMargin()))
        Word("\\sa", v);
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (qRound(format.lineHeight()) != 100) {
            // With \slmult1 the value counts 240ths of a single line, so 150 percent becomes 360.
            Word("\\sl", qRound(format.lineHeight() * 240.0 / 100.0));
            m_out += "\\slmult1";
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        Word("\\sl", twips(format.lineHeight()));
        m_out += "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        // The sign of \sl carries the meaning: positive is a minimum height, negative an exact
        // one. A fixed 20 pixels gives -300.
        Word("\\sl", -twips(format.lineHeight()));
        m_out += "\\slmult0";
        break;
    default:
        break;
    }
    // The kind word must come before the \tx it applies to; a left tab has none.
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            m_out += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            m_out += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            m_out += "\\tqdec";
        Word("\\tx", twips(tab.position));
    }
    m_out += ' ';
}

void Writer::Text(const QString& text, bool symbol) {
    char hex[8];
    auto escapedByte = [&](int b) {
        std::snprintf(hex, sizeof hex, "\\'%02x", b & 0xFF);
        m_out += hex;
    };
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // These characters have their own RTF form whatever the charset; each continue moves on to
        // the next character of the loop.
        switch (c) {
        case u'\\': m_out += "\\\\"; continue;
        case u'{': m_out += "\\{"; continue;
        case u'}': m_out += "\\}"; continue;
        case u'\t': m_out += "\\tab "; continue;
        case u'\u2028': m_out += "\\line "; continue;
        case u'\u00A0': m_out += "\\~"; continue;
        case u'\u00AD': m_out += "\\-"; continue;
        case u'\u2011': m_out += "\\_"; continue;
        default: break;
        }
        if (c < 0x20)
            continue;
        const int b = symbol ? UnicodeToSymbol(c) : AnsiByte(c);
        // Backslash and braces are tested again because a Symbol mapping can yield those bytes
        // from other characters; they then go out in hex, as \'5c.
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '{' && b != '}')
            m_out += static_cast<char>(b);
        else if (b >= 0x20)
            escapedByte(b);
        else
            m_out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
}

std::string Writer::Run() {
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            Collect(it.fragment().charFormat());
    }
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            Collect(block.charFormat());  // only an empty paragraph's mark is written
    }
    // \deff0 and the fallback in FontIndex both need an entry 0, even in a document that names no
    // face.
    if (m_fonts.empty())
        m_fonts.emplace_back(m_doc.defaultFont().family(), false);

    m_out = "{\\rtf1\\ansi\\ansicpg1252\\deff0";
    const qreal tabDistance = m_doc.defaultTextOption().tabStopDistance();
    Word("\\deftab", tabDistance > 0 ? qRound(tabDistance * kTwipsPerPixel) : 720);
    m_out += "{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        Word("{\\f", static_cast<int>(i));
        m_out += m_fonts[i].second ? "\\fcharset2 " : "\\fcharset0 ";
        // The face name is ordinary text even for a Symbol font, so it is escaped through the code
        // page.
        Text(m_fonts[i].first, false);
        m_out += ";}";
    }
    m_out += "}{\\colortbl ;";
    for (const QColor& c : m_colors) {
        Word("\\red", c.red());
        Word("\\green", c.green());
        Word("\\blue", c.blue());
        m_out += ';';
    }
    m_out += "}\n";

    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        ParagraphWords(block.blockFormat());
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            CharWords(format);
            empty = false;
            if (format.objectType() == RtfFormat::kPictureObject) {
                const QByteArray source = format.property(RtfFormat::kPictureSource).toByteArray();
                // Neighbouring pictures with equal formats can share one fragment, one character
                // each, so a length of 3 writes the source three times. The bytes go out unescaped
                // and must already be RTF.
                for (qsizetype i = 0; i < fragment.length(); ++i)
                    m_out.append(source.constData(), static_cast<size_t>(source.size()));
                continue;
            }
            Text(fragment.text(), IsSymbol(format));
        }
        if (empty)
            CharWords(block.charFormat());  // the empty paragraph's height comes from its mark
        // \par separates paragraphs here: three blocks get two, since one after the last would
        // read back as an extra empty paragraph.
        if (block.next().isValid())
            m_out += "\\par\n";
    }
    m_out += "}\n";
    return m_out;
}

}  // namespace

std::string CRtfWriter::Write(const QTextDocument& doc) {
    return Writer(doc).Run();
}
