// The RTF reader and writer: a table of documents with the text and formats
// they must give, pictures and embedded objects, malformed input, and writing
// out and reading back.

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <functional>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/qt/RtfPicture.h"
#include "platform/qt/RtfReader.h"
#include "platform/qt/RtfWriter.h"
#include "platform/qt/SymbolCharset.h"

namespace {

// The text with paragraphs ended by '\n'; line breaks (U+2028) and no-break
// spaces stay as they are.
QString Text(const QTextDocument& doc) {
    // toRawText() keeps U+2028 and U+00A0, which toPlainText() would turn into a newline and a
    // plain space, so tests can tell them apart.
    return doc.toRawText().replace(QChar::ParagraphSeparator, QChar('\n'));
}

// A character format in a few words: face, points, then b i u s sup sub,
// #rrggbb for a set colour, "sym" for a Symbol-charset run, up/dn N.
std::string Describe(const QTextCharFormat& f) {
    // A format without a family prints "?", so a missing font shows up in a comparison instead of
    // passing as an empty name.
    const QStringList families = f.fontFamilies().toStringList();
    std::string s = families.isEmpty() ? "?" : families.first().toStdString();
    s += " " + QString::number(f.fontPointSize()).toStdString();
    // Weights above Medium count as bold, so DemiBold prints "b" as well.
    if (f.fontWeight() > QFont::Medium) s += " b";
    if (f.fontItalic()) s += " i";
    if (f.fontUnderline()) s += " u";
    if (f.fontStrikeOut()) s += " s";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) s += " sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) s += " sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush)) s += " " + f.foreground().color().name().toStdString();
    if (f.boolProperty(RtfFormat::kSymbolCharset)) s += " sym";
    // A raise of 0, which is also what an unset property reads as, prints nothing; a lowered run
    // prints a negative number, such as "raise-4".
    if (const int raise = f.intProperty(RtfFormat::kRaise)) s += " raise" + std::to_string(raise);
    if (f.objectType() == RtfFormat::kPictureObject) {
        s += " pict " + std::to_string(f.intProperty(RtfFormat::kPictureWidth)) + "x" +
             std::to_string(f.intProperty(RtfFormat::kPictureHeight));
        // The stated size above is in twips and this one is in pixels. A picture that could not be
        // decoded has a null image and prints its stated size alone, which is how the table tells
        // "kept its box" from "was drawn".
        const QImage image = f.property(RtfFormat::kPictureImage).value<QImage>();
        if (!image.isNull())
            s += " image " + std::to_string(image.width()) + "x" + std::to_string(image.height());
    }
    return s;
}

// A paragraph format in twips: alignment, indents, spacing, line height, tabs.
std::string Describe(const QTextBlockFormat& f) {
    // Qt margins are pixels at 96 to the inch and a twip is 1/1440 inch, so one pixel is 15 twips:
    // 48 pixels print as 720.
    auto tw = [](qreal px) { return std::to_string(qRound(px * 15)); };
    std::string s;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // Whatever is not centred, right or justified prints "l", so left alignment and no alignment
    // at all look the same.
    s += (a & Qt::AlignHCenter) ? "c" : (a & Qt::AlignRight) ? "r" : (a & Qt::AlignJustify) ? "j" : "l";
    if (f.leftMargin()) s += " li" + tw(f.leftMargin());
    if (f.rightMargin()) s += " ri" + tw(f.rightMargin());
    if (f.textIndent()) s += " fi" + tw(f.textIndent());
    if (f.topMargin()) s += " sb" + tw(f.topMargin());
    if (f.bottomMargin()) s += " sa" + tw(f.bottomMargin());
    // The three line height types have different units: a proportional height is already a
    // percentage and is not converted, while minimum and fixed heights are pixels and go through
    // tw().
    if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight) s += " sl" + std::to_string(qRound(f.lineHeight())) + "%";
    if (f.lineHeightType() == QTextBlockFormat::MinimumHeight) s += " slmin" + tw(f.lineHeight());
    if (f.lineHeightType() == QTextBlockFormat::FixedHeight) s += " slfix" + tw(f.lineHeight());
    for (const QTextOption::Tab& t : f.tabPositions())
        s += std::string(" tab") + (t.type == QTextOption::RightTab ? "r" : t.type == QTextOption::CenterTab ? "c" : t.type == QTextOption::DelimiterTab ? "d" : "") + tw(t.position);
    return s;
}

// The whole document: each paragraph's format, then each run's text and format.
std::string Dump(const QTextDocument& doc) {
    // Two documents compare equal here when paragraphs, run boundaries, texts and described
    // formats agree. Pictures count by stated and pixel size, not by their pixels.
    std::string out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out += "[" + Describe(block.blockFormat()) + "]";
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out += " \"" + it.fragment().text().toStdString() + "\"{" + Describe(it.fragment().charFormat()) + "}";
        out += "\n";
    }
    return out;
}

// The format of the run that holds needle.
std::string FormatOf(const QTextDocument& doc, const QString& needle) {
    // Returns the first match, and the needle must lie within one run. Neighbouring texts of equal
    // format share a run, which is why the colour case can look for "automissing" across \cf0 and
    // \cf9.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(needle))
                return Describe(it.fragment().charFormat());
        }
    }
    return "(not found)";
}

std::string BlockFormatOf(const QTextDocument& doc, int index) {
    // An index past the last paragraph gives an invalid block, which becomes a text that fails the
    // comparison readably.
    QTextBlock block = doc.findBlockByNumber(index);
    return block.isValid() ? Describe(block.blockFormat()) : "(no block)";
}

std::string Hex(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded file is complete in memory once save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage TestImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    return image;
}

// A packed device-independent bitmap: header, then bottom-up rows of 24-bit pixels.
QByteArray Dib24(int w, int h) {
    QByteArray dib;
    // Writes the low byte first, as the bitmap header wants: put(40, 4) appends 28 00 00 00.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // Rows are padded to a multiple of four bytes. Three pixels take 9 bytes, and (9 + 3) & ~3 =
    // 12, so each row ends with 3 zero bytes.
    const int stride = (w * 3 + 3) & ~3;
    // Header size, width, height, one plane, 24 bits per pixel, no compression. A positive height
    // means bottom-up rows; all rows are alike here, so the order does not show in the picture.
    put(40, 4); put(w, 4); put(h, 4); put(1, 2); put(24, 2); put(0, 4);
    // Image size in bytes, then the resolution across and down in pixels per metre, then zeros for
    // the palette counts, as 24-bit pixels need no palette between header and rows.
    put(stride * h, 4); put(3780, 4); put(3780, 4); put(0, 4); put(0, 4);
    for (int y = 0; y < h; ++y) {
        // Pixels are stored blue, green, red, so F0 in last place makes them red.
        for (int x = 0; x < w; ++x)
            dib.append("\x10\x20\xF0", 3);
        dib.append(QByteArray(stride - w * 3, '\0'));
    }
    return dib;
}

std::string Pict(const std::string& words, const QByteArray& data) {
    // The space ends the last control word; without it the first hex digits could be read as part
    // of that word's number.
    return "{\\pict" + words + " " + Hex(data) + "}";
}

// One row of the table. An empty runs list checks the text alone, and paragraphs has a default so
// that rows about characters can leave it out.
struct Case {
    const char* name;
    std::string rtf;
    QString text;
    std::vector<std::pair<QString, std::string>> runs;  // run holding the text -> its format
    std::vector<std::pair<int, std::string>> paragraphs = {};  // paragraph index -> its format
};

// Font 0 is the plain face, font 1 carries \fcharset2 and so has its bytes mapped as symbols, and
// font 2 serves where the default font must differ from font 0.
const std::string kFonts = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fnil Arial Narrow;}}";

std::vector<Case> Cases() {
    // Goal sizes are twips and win over the 4x2 pixels. Where a row gives none, pixels count 15
    // twips each: 8x6 becomes 120x90, and the 3x2 bitmap, 45x30, scaled by 200% and 50% becomes
    // 90x15. Metafile sizes are hundredths of a millimetre, so 2540 is one inch, 1440 twips. An
    // object's own size is scaled too: 1000 at 50% is 500. Negative sizes end as 0 and huge ones
    // as 32767.
    const std::string png = Pict("\\pngblip\\picw4\\pich2\\picwgoal600\\pichgoal300", Encoded(TestImage(4, 2), "PNG"));
    return {
        {"groups restore formats", "{\\rtf1" + kFonts + "Hello {\\b bold {\\i both}} back}", "Hello bold both back",
         {{"Hello", "Arial 12"}, {"bold", "Arial 12 b"}, {"both", "Arial 12 b i"}, {"back", "Arial 12"}}},
        {"escaped specials", "{\\rtf1 a\\\\b\\{c\\}d}", "a\\b{c}d", {{"a\\b", "Times New Roman 12"}}},
        {"code page escapes and raw bytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93q\\'94 \xe9\\'9f}",
         QString::fromUtf8("café € “q” éŸ"), {}},
        {"unicode with one fallback", "{\\rtf1 \\u233?x}", QString::fromUtf8("éx"), {}},
        {"unicode with two fallbacks", "{\\rtf1\\uc2 \\u8364\\'80\\'80y}", QString::fromUtf8("€y"), {}},
        {"unicode without fallback", "{\\rtf1\\uc0 \\u916 z}", QString::fromUtf8("Δz"), {}},
        {"unicode surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", QString::fromUtf8("😀"), {}},
        {"fallback skip ends with the group", "{\\rtf1\\uc3 {\\u233}xy}", QString::fromUtf8("éxy"), {}},
        {"fallback skip counts a control word as one", "{\\rtf1\\uc2 \\u233\\tab k}", QString::fromUtf8("é"), {}},
        {"symbol charset mapped to unicode", "{\\rtf1" + kFonts + "\\f0 A {\\f1 abg\\'b3\\u-3998?}}",
         QString::fromUtf8("A αβγ≥β"), {{"A", "Arial 12"}, {QString::fromUtf8("αβγ"), "Symbol 12 sym"}}},
        {"colour table with auto entry",
         "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 red\\cf2 blue\\cf0 auto\\cf9 missing}",
         "redblueautomissing",
         {{"red", "Times New Roman 12 #ff0000"}, {"blue", "Times New Roman 12 #0000ff"}, {"automissing", "Times New Roman 12"}}},
        {"character formats and their off forms",
         "{\\rtf1" + kFonts + "\\f2\\fs20\\b\\i\\ul\\strike all \\b0\\i0\\ulnone\\strike0 none \\b1\\ul0 half}", "all none half",
         {{"all", "Arial Narrow 10 b i u s"}, {"none", "Arial Narrow 10"}, {"half", "Arial Narrow 10 b"}}},
        {"plain resets to the default font", "{\\rtf1" + kFonts + "\\deff2\\f0\\b\\fs40 big\\plain small}", "bigsmall",
         {{"big", "Arial 20 b"}, {"small", "Arial Narrow 12"}}},
        {"paragraphs, line breaks and tabs", "{\\rtf1 one\\par two\\line three\\tab four\\par\\par five}",
         QString::fromUtf8("one\ntwo\u2028three\tfour\n\nfive"), {}},
        {"a closing paragraph mark adds no empty paragraph", "{\\rtf1 one\\par }", "one", {}},
        {"special characters", "{\\rtf1 a\\~b\\-c\\_d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         QString::fromUtf8("a\u00A0b\u00ADc\u2011d—–•‘’“”"), {}},
        {"alignment per paragraph", "{\\rtf1\\qc c\\par\\pard\\qr r\\par\\pard\\qj j\\par\\pard l\\par\\ql{\\qc g}}",
         "c\nr\nj\nl\ng", {}, {{0, "c"}, {1, "r"}, {2, "j"}, {3, "l"}, {4, "l"}}},
        {"indents and spacing", "{\\rtf1\\li720\\ri360\\fi-360\\sb120\\sa240\\sl480\\slmult1 x\\par\\pard\\sl-300 y\\par\\pard\\sl300 z}",
         "x\ny\nz", {}, {{0, "l li720 ri360 fi-360 sb120 sa240 sl200%"}, {1, "l slfix300"}, {2, "l slmin300"}}},
        {"tab stops", "{\\rtf1\\tx1440\\tqr\\tx5760\\tqc\\tx3000\\tqdec\\tx4000 a\\par\\pard b}", "a\nb", {},
         {{0, "l tab1440 tabr5760 tabc3000 tabd4000"}, {1, "l"}}},
        {"super- and subscript", "{\\rtf1 x{\\super 2}{\\sub i}{\\up6 u}{\\dn4 d}\\super s\\nosupersub n}", "x2iudsn",
         {{"2", "Times New Roman 12 sup"}, {"i", "Times New Roman 12 sub"}, {"u", "Times New Roman 12 raise6"},
          {"d", "Times New Roman 12 raise-4"}, {"n", "Times New Roman 12"}}},
        {"ignorable and known-skipped destinations",
         "{\\rtf1 a{\\*\\unknown hidden}b{\\info{\\title T}}c{\\stylesheet{\\s0 Normal;}}d{\\*\\generator W;}"
         "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}{\\xyz shown}}",
         "abcdlinkshown", {}},
        {"png picture at its goal size", "{\\rtf1 a" + png + "b}", QString::fromUtf8("a\uFFFCb"),
         {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 600x300 image 4x2"}}},
        {"jpeg picture at its pixel size", "{\\rtf1 " + Pict("\\jpegblip\\picw8\\pich6", Encoded(TestImage(8, 6), "JPEG")) + "}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 120x90 image 8x6"}}},
        {"device-independent bitmap, scaled", "{\\rtf1 " + Pict("\\dibitmap0\\picw3\\pich2\\picscalex200\\picscaley50", Dib24(3, 2)) + "}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 90x15 image 3x2"}}},
        {"monochrome device bitmap", "{\\rtf1 " + Pict("\\wbitmap0\\picw10\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2", QByteArray::fromHex("ffc00000")) + "}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 150x30 image 10x2"}}},
        {"metafile keeps its stated size", "{\\rtf1 " + Pict("\\emfblip\\picw2540\\pich1270", QByteArray("\x01\x00\x00\x00", 4)) + "}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 1440x720"}}},
        {"broken png keeps its stated size", "{\\rtf1 " + Pict("\\pngblip\\picw4\\pich4\\picwgoal400\\pichgoal200", QByteArray("\x89PNG broken")) + "}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 400x200"}}},
        {"binary picture data", "{\\rtf1 " + [] {
             // The raw bytes may hold braces and backslashes that would end the group or start a
             // control word, so \bin must state their exact number. The single space after that
             // number is its delimiter and is not counted.
             const QByteArray data = Encoded(TestImage(2, 2), "PNG");
             return "{\\pict\\pngblip\\picw2\\pich2\\bin" + std::to_string(data.size()) + " " + data.toStdString() + "}";
         }() + "z}",
         QString::fromUtf8("\uFFFCz"), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 30x30 image 2x2"}}},
        {"shape picture read, plain twin skipped",
         "{\\rtf1 {\\*\\shppict" + png + "}{\\nonshppict" + Pict("\\wmetafile8\\picw10\\pich10", "00") + "}}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 600x300 image 4x2"}}},
        {"object shows its result picture", "{\\rtf1 {\\object\\objemb\\objw1000\\objh500{\\*\\objclass Paint.Picture}{\\*\\objdata 0102}{\\result " + png + "}}}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 600x300 image 4x2"}}},
        {"object without result is an empty box", "{\\rtf1 a{\\object\\objemb\\objw1000\\objh500\\objscalex50{\\*\\objdata 0102}}b}",
         QString::fromUtf8("a\uFFFCb"), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 500x500"}}},
        {"missing closing braces keep what was read", "{\\rtf1 abc {\\b def", "abc def", {{"def", "Times New Roman 12 b"}}},
        {"text after the document is ignored", "{\\rtf1 abc}}} more {\\b x}", "abc", {}},
        {"broken escapes and huge numbers", "{\\rtf1\\fs99999999999999 a\\'zz\\'4 b\\u99999999999?c\\fs-5 d}", "azz4 b\uFFFFcd",
         {{"a", "Times New Roman 1638"}, {"d", "Times New Roman 12"}}},
        {"picture too long for its \\bin", "{\\rtf1 x{\\pict\\pngblip\\picw1\\pich1\\bin999999 abc}", "x", {}},
        {"picture with an absurd stated size", "{\\rtf1 " + Pict("\\emfblip\\picw-5\\pich2000000000\\picwgoal-7", "00") + "}",
         QString(QChar::ObjectReplacementCharacter), {{QString(QChar::ObjectReplacementCharacter), "Times New Roman 12 pict 0x32767"}}},
    };
}

TEST(RtfReaderTest, TableOfDocuments) {
    const std::vector<Case> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // Read() has to report success for the malformed rows too: once the input is recognised as
        // RTF, damage costs content, not the whole document.
        EXPECT_TRUE(CRtfReader().Read(c.rtf, doc));
        // Comparing as UTF-8 strings lets a failure print the texts.
        EXPECT_EQ(Text(doc).toStdString(), c.text.toStdString());
        for (const auto& [needle, format] : c.runs)
            EXPECT_EQ(FormatOf(doc, needle), format) << "run " << needle.toStdString();
        for (const auto& [index, format] : c.paragraphs)
            EXPECT_EQ(BlockFormatOf(doc, index), format) << "paragraph " << index;
        // The seed is named by position, so a row inserted in the middle renames the seeds of all
        // rows after it.
        testsupport::SaveFuzzSeed("rtf", "case-" + std::to_string(i), c.rtf);
    }
}

// Every document of the table, written out and read back, keeps its text and formats.
TEST(RtfReaderTest, WritingOutAndReadingBackKeepsTextAndFormats) {
    std::vector<std::string> documents;
    for (const Case& c : Cases())
        documents.push_back(c.rtf);
    // The fixture files add documents that the table does not spell out by hand.
    for (const char* file : {"ballot_header.rtf", "contest_title.rtf", "candidate.rtf", "proposition.rtf", "instructions.rtf"})
        documents.push_back(testsupport::ReadFileBytes(testsupport::SourcePath(std::string("tests/ballot/fixtures/") + file)));
    for (const std::string& rtf : documents) {
        // The documents with pictures carry long data, so the trace shows the first 120 bytes.
        SCOPED_TRACE(rtf.substr(0, 120));
        QTextDocument first, second;
        // The reader's view of the original is the reference here; whether that view is right is
        // for the table test to say.
        CRtfReader().Read(rtf, first);
        const std::string written = CRtfWriter::Write(first);
        ASSERT_TRUE(CRtfReader().Read(written, second));
        EXPECT_EQ(Dump(second), Dump(first)) << written;
        // Writing must settle after one pass: the second output equals the first byte for byte.
        // This also catches drift in things Dump() does not describe, such as picture data.
        EXPECT_EQ(CRtfWriter::Write(second), written);
    }
}

TEST(RtfReaderTest, WriterEscapesWhatTheCodePageCannotHold) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{"Arial"});
    format.setFontPointSize(11);
    // The sample mixes the three RTF specials, two characters code page 1252 has, a Greek letter
    // it lacks, a character beyond 16 bits and a tab.
    cursor.insertText(QString::fromUtf8("{a\\b} é € Ω 😀\t"), format);
    const std::string rtf = CRtfWriter::Write(doc);
    EXPECT_NE(rtf.find("\\{a\\\\b\\} \\'e9 \\'80 \\u937?"), std::string::npos) << rtf;
    // The output must be pure ASCII. The cast matters where char is signed: byte E9 would be
    // negative there and slip under 0x80.
    for (char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << rtf;
    QTextDocument back;
    CRtfReader().Read(rtf, back);
    EXPECT_EQ(Text(back), Text(doc));
    EXPECT_EQ(FormatOf(back, "a"), "Arial 11");
}

TEST(RtfReaderTest, TextThatIsNotRtfIsReadAsAnsiText) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("Arial Narrow", 10));
    // False tells the caller that the input was not RTF, yet the document is still filled. Both
    // \r\n and a lone \n end a paragraph, byte E9 is read as é, and the text stops before the zero
    // byte.
    EXPECT_FALSE(CRtfReader().Read("Precinct 12\r\nCaf\xe9\nend\0ignored", doc));
    EXPECT_EQ(Text(doc).toStdString(), "Precinct 12\nCaf\xc3\xa9\nend");
}

TEST(RtfReaderTest, NestingIsBounded) {
    // The document nests 100000 groups around "lost", closes them all and then goes on with "
    // end". The text beyond the depth limit is dropped, but the closing braces must still be
    // matched with their openings, or "end" would be lost too or be taken for text after the
    // document.
    std::string deep = "{\\rtf1 start";
    for (int i = 0; i < 100000; ++i)
        deep += "{\\b";
    deep += "lost";
    for (int i = 0; i < 100000; ++i)
        deep += "}";
    deep += " end}";
    QTextDocument doc;
    CRtfReader().Read(deep, doc);
    EXPECT_EQ(Text(doc).left(5), "start");
    EXPECT_TRUE(Text(doc).endsWith("end"));
    EXPECT_FALSE(Text(doc).contains("lost"));
}

TEST(RtfReaderTest, SymbolTableRoundTrips) {
    // Starts at 0x20, past the control codes. Bytes without a symbol give U+FFFD and are passed
    // over. A character shared by two bytes can come back as one of them only, here the lower:
    // 0xD2 is checked and 0xE2 is left out.
    for (int b = 0x20; b < 0x100; ++b) {
        const char16_t symbol = SymbolToUnicode(static_cast<uint8_t>(b));
        if (symbol != 0xFFFD && !(b >= 0xE2 && b <= 0xE4)) {  // sans-serif twins of 0xD2..0xD4
            EXPECT_EQ(UnicodeToSymbol(symbol), b) << b;
        }
    }
}

}  // namespace
