// The station's rich-edit 2.0 measuring control and the renderer's two
// station differences.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <sstream>

#include "ballot/OleRtfFormatCtrl.h"
#include "ballot/RtfRenderer.h"
#include "election/util/ProgramVariant.h"

namespace {

// Without a selection, a cursor reports the format of the character before it, so the format of
// character 0 is read with the cursor at 1.
QTextCharFormat FormatAt(COleRtfFormatCtrl& ctrl, int position) {
    QTextCursor cursor(ctrl.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// With keep false the control's own formatting replaces what the RTF carries. The result is the
// count StreamIn returns.
long StreamIn(COleRtfFormatCtrl& ctrl, const std::string& bytes, int format, bool keep) {
    std::istringstream in(bytes);
    return ctrl.StreamIn(in, format, keep);
}

}  // namespace

TEST(OleRtfFormatCtrl, TextWithoutItsOwnFormattingIsArialNarrowBlackOnWhite) {
    COleRtfFormatCtrl ctrl;
    // Eight letters, the tab and two digits make 11.
    EXPECT_EQ(StreamIn(ctrl, "Precinct\t12", COleRtfFormatCtrl::SF_TEXT, false), 11);
    const QTextCharFormat format = FormatAt(ctrl, 0);
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), "Arial Narrow");
    EXPECT_EQ(format.fontPointSize(), 10);
    EXPECT_NE(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(format.background().color(), QColor(Qt::white));

    // RTF streamed in to be kept keeps its own colours.
    StreamIn(ctrl, "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}\\cf1 Blue}", COleRtfFormatCtrl::SF_RTF, true);
    EXPECT_EQ(FormatAt(ctrl, 0).foreground().color(), QColor(Qt::blue));
    // The same RTF again, now not kept: its blue gives way to black. Streaming in replaces the
    // earlier text, so position 0 is the new B.
    StreamIn(ctrl, "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}\\cf1 Blue}", COleRtfFormatCtrl::SF_RTF, false);
    EXPECT_EQ(FormatAt(ctrl, 0).foreground().color(), QColor(Qt::black));
}

TEST(OleRtfFormatCtrl, TabStopsEveryQuarterInch) {
    COleRtfFormatCtrl ctrl;
    StreamIn(ctrl, "a\tb", COleRtfFormatCtrl::SF_TEXT, false);
    const QList<QTextOption::Tab> tabs = ctrl.document()->defaultTextOption().tabs();
    ASSERT_EQ(tabs.size(), 32);
    // Positions are in twips, 1440 to the inch, divided by 15 to give pixels at 96 per inch. The
    // first stop is 360 / 15 = 24, and the 32nd is 32 * 360 = 11520 twips, or 768 pixels.
    EXPECT_DOUBLE_EQ(tabs.first().position, 360 / 15.0);
    EXPECT_DOUBLE_EQ(tabs.last().position, 11520 / 15.0);
}

TEST(OleRtfFormatCtrl, StreamingOutAndBackInKeepsTheText) {
    COleRtfFormatCtrl first;
    // The first space after \b0 only ends the control word; the second is the one in the text.
    // \'e9 is the é.
    StreamIn(first, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 Plain \\b bold\\b0  caf\\'e9\\par Line two}",
             COleRtfFormatCtrl::SF_RTF, true);
    std::ostringstream out;
    const long written = first.StreamOut(out);
    EXPECT_EQ(written, static_cast<long>(out.str().size()));
    EXPECT_EQ(out.str().rfind("{\\rtf", 0), 0u);
    COleRtfFormatCtrl second;
    StreamIn(second, out.str(), COleRtfFormatCtrl::SF_RTF, true);
    EXPECT_EQ(second.toPlainText(), first.toPlainText());
    // Comparing with the literal text as well keeps two equally wrong or empty controls from
    // passing.
    EXPECT_EQ(second.toPlainText(), QString::fromUtf8("Plain bold café\nLine two"));
    // "Plain " fills positions 0 to 5, so 7 is the o of "bold".
    EXPECT_EQ(FormatAt(second, 7).fontWeight(), QFont::Bold);
}

TEST(OleRtfFormatCtrl, ReplacesWholeWordsAsText) {
    struct Case {
        const char* text;
        const char* token;
        const char* replacement;
        const char* result;
        int count;
    };
    // Matching ignores case, and a letter on either side rules a match out, while a comma or full
    // stop does not. Braces go in as plain characters, not as RTF. A replacement holding the token
    // counts once, so the search must go on behind the inserted text.
    const Case cases[] = {
        {"Ward 5, wards, award, ward.", "ward", "Zone", "Zone 5, wards, award, Zone.", 2},
        {"Vote in @precinct today", "@precinct", "{\\b 12}", "Vote in {\\b 12} today", 1},
        {"precinct", "precinct", "precinct precinct", "precinct precinct", 1},
        {"nothing here", "ward", "Zone", "nothing here", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        COleRtfFormatCtrl ctrl;
        StreamIn(ctrl, c.text, COleRtfFormatCtrl::SF_TEXT, false);
        EXPECT_EQ(ctrl.ReplaceWholeWords(c.token, c.replacement), c.count);
        EXPECT_EQ(ctrl.toPlainText().toStdString(), c.result);
    }
}

TEST(OleRtfFormatCtrl, TheStationsRendererReadsTheFormatAndReplacesWholeWords) {
    // The variant is a program-wide setting, so it is put back to Terminal at the end for tests
    // that run later in the same process. The inner block destroys the renderer before that
    // happens.
    SetProgramVariant(ProgramVariant::CheckIn);
    {
        CRtfRenderer renderer;
        // The format passed in is wrong on purpose: text starting with {\rtf is taken as RTF
        // whatever the caller says. Below, the same marker further along does not make plain text
        // RTF.
        renderer.SetText("{\\rtf1\\ansi Ward and wards}", 0, CRtfRenderer::SF_TEXT);
        EXPECT_EQ(renderer.GetFormat(), CRtfRenderer::SF_RTF);
        renderer.SetText("plain {\\rtf1 later}", 0, CRtfRenderer::SF_RTF);
        EXPECT_EQ(renderer.GetFormat(), CRtfRenderer::SF_TEXT);

        renderer.SetText("{\\rtf1\\ansi Ward and wards}", 2000, CRtfRenderer::SF_RTF);
        // The braces must be escaped in the RTF; left bare they would open a group and the text
        // would read "Zone 7".
        renderer.ReplaceToken("ward", "Zone {7}");
        EXPECT_EQ(renderer.GetFormat(), CRtfRenderer::SF_RTF);
        // Reads the contents back through the control, so the comparison is on visible text and
        // not on markup.
        COleRtfFormatCtrl check;
        std::istringstream in(renderer.GetContents());
        check.StreamIn(in, COleRtfFormatCtrl::SF_RTF, true);
        EXPECT_EQ(check.toPlainText(), "Zone {7} and wards");
        EXPECT_GT(renderer.GetMeasuredHeight(), 0);
        renderer.Release();
    }
    SetProgramVariant(ProgramVariant::Terminal);
}
