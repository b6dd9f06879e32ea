// The rich-text renderer: ids and cache entries, widths and sizes, the
// magnification, drawing and its alignment, token replacement, the centred
// paragraph maker, and realistic ballot texts measured and drawn.

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <sstream>

#include "TestSupport.h"
#include "ballot/MetafileCache.h"
#include "ballot/RtfRenderer.h"
#include "Description.h"
#include "election/util/APPException.h"
#include "platform/qt/RtfReader.h"

namespace {

// The magnification is static and shared by all renderers. The guard reads it when constructed, so
// it must be declared before the first change, and its destructor restores it even when an ASSERT
// leaves the test early.
struct MagnificationGuard {
    int32_t saved = CRtfRenderer::GetMagnification();
    ~MagnificationGuard() { CRtfRenderer::SetMagnification(saved); }
};

const char kCandidate[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\b\\fs24 Margaret O'Connell-Ruiz\\b0\\par "
    "\\fs20 Independent Party of the State, nominated at the convention of delegates}";

// Rows [first, last] holding any non-white pixel; (-1, -1) when blank.
std::pair<int, int> InkedRows(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                // first is set once and last moves with each inked row. One inked pixel settles a
                // row, hence the break.
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

int TwipsToPixelsForTest(int twips) {
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips. The division drops the rest: 299 twips
    // give 19 pixels.
    return twips / 15;
}

// The default canvas is larger than most rectangles drawn here, so ink that strays below a
// rectangle is still seen by InkedRows.
QImage DrawInto(CRtfRenderer& renderer, const QRect& rect, int alignment, QSize canvas = QSize(400, 300)) {
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.Draw(painter, rect, alignment);
    return image;
}

TEST(RtfRendererTest, MakeRtfParagraphFillsTheTemplate) {
    // The size goes into \fs unchanged, and the line break in the text becomes a line break
    // followed by \par.
    EXPECT_EQ(MakeRtfParagraph("First line\nSecond line", 24),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
              "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fswiss\\fprq2 Arial;}{\\f3\\froman Times New Roman;}}\n"
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
              "\\deflang1033\\pard\\qc\\plain\\f2\\fs24\\cf1\\b First line\n\\par Second line }\n");
}

// A name from the election data is text, whatever characters it holds.
TEST(RtfRendererTest, MakeRtfParagraphInsertsHostTextAsText) {
    // The literal is split after \xf1 because a hex escape takes all hex digits that follow, and
    // the "a" would become part of it.
    const std::string name = "Precinct {12}\\North \\par Pe\xf1" "a";
    const std::string rtf = MakeRtfParagraph(name, 28);
    EXPECT_NE(rtf.find("\\fs28\\cf1\\b Precinct \\{12\\}\\\\North \\\\par Pe\\'f1a }"), std::string::npos) << rtf;
    QTextDocument doc;
    ASSERT_TRUE(CRtfReader().Read(rtf, doc));
    // The \par in the name was escaped, so it starts no second paragraph.
    EXPECT_EQ(doc.blockCount(), 1);
    // The space at the end is the template's own, which stands before the closing brace.
    EXPECT_EQ(doc.toPlainText().toStdString(), "Precinct {12}\\North \\par Pe\xc3\xb1" "a ");
    const QTextCharFormat format = doc.begin().begin().fragment().charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Arial"});
    // \fs28 is 14 points.
    EXPECT_EQ(format.fontPointSize(), 14);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    // \cf1 picks the second entry of the colour table, since the first has index 0.
    EXPECT_EQ(format.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(RtfRendererTest, ReplaceTokenTable) {
    struct Case {
        const char* name;
        std::string contents;
        int format;
        std::string token, replacement, expected;
    };
    // The search goes on after the text it has replaced: "aaaaa" with "aa" gives X, X and a
    // leftover "a". In RTF, text within a \pict group is skipped, and braces, backslashes and
    // bytes such as \xe9 in the replacement are escaped; plain text gets neither treatment.
    const Case cases[] = {
        {"every occurrence outside pictures", "{\\rtf1 %P% and %P%{\\pict\\pngblip %P%}%P%}", CRtfRenderer::SF_RTF, "%P%",
         "North", "{\\rtf1 North and North{\\pict\\pngblip %P%}North}"},
        {"occurrences do not overlap", "aaaaa", CRtfRenderer::SF_TEXT, "aa", "X", "XXa"},
        {"token at the very end", "{\\rtf1 at the end %P%", CRtfRenderer::SF_RTF, "%P%", "X", "{\\rtf1 at the end X"},
        {"picture group that never closes", "{\\rtf1 x{\\pict %P%", CRtfRenderer::SF_RTF, "%P%", "X", "{\\rtf1 x{\\pict %P%"},
        {"no occurrence leaves the bytes alone", "{\\rtf1 \\'e9 text}", CRtfRenderer::SF_RTF, "%P%", "X", "{\\rtf1 \\'e9 text}"},
        {"replacement cannot change RTF structure", "{\\rtf1 %P%}", CRtfRenderer::SF_RTF, "%P%", "}{\\b x\\ \xe9",
         "{\\rtf1 \\}\\{\\\\b x\\\\ \\'e9}"},
        {"plain text takes the replacement as it is", "%P% {x}", CRtfRenderer::SF_TEXT, "%P%", "{\\b}", "{\\b} {x}"},
        {"empty token changes nothing", "{\\rtf1 abc}", CRtfRenderer::SF_RTF, "", "X", "{\\rtf1 abc}"},
        {"token longer than the text", "ab", CRtfRenderer::SF_TEXT, "abcdef", "X", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRtfRenderer renderer;
        // With width 0 nothing is formatted, so these cases exercise the contents alone.
        renderer.SetText(c.contents, 0, c.format);
        renderer.ReplaceToken(c.token, c.replacement);
        // The contents are expected to end in a NUL that belongs to the string, also when no token
        // was found, so the expected text needs one too.
        EXPECT_EQ(renderer.GetContents(), c.expected + '\0');
    }
}

TEST(RtfRendererTest, ReplacingATokenFormatsTheTextAgain) {
    const std::string header = testsupport::ReadFileBytes(testsupport::SourcePath("tests/ballot/fixtures/ballot_header.rtf"));
    CRtfRenderer renderer;
    // 300 pixels in twips. The renderer keeps this width, and ReplaceToken formats the longer text
    // in it again.
    renderer.SetText(header, 300 * 15);
    const int before = renderer.GetMeasuredHeight();
    const int linesBefore = renderer.GetLineCount();
    renderer.ReplaceToken("%PRECINCT%", "North Marvessa Township Ward 14 {East}");
    EXPECT_GT(renderer.GetMeasuredHeight(), before);
    // The precinct name is long enough to wrap once, which adds exactly one line.
    EXPECT_EQ(renderer.GetLineCount(), linesBefore + 1);
    EXPECT_NE(renderer.GetContents().find("Ward 14 \\{East\\}"), std::string::npos);
}

TEST(RtfRendererTest, RenderersGetTheirOwnIdsAndEntriesUntilTheLastIsReleased) {
    // The cache is one object for the whole process and ids are handed out from a shared pool, so
    // the exact ids and counts below hold only while no other renderer is active.
    CMetafileCache& cache = CMetafileCache::Instance();
    ASSERT_EQ(cache.GetCount(), 0) << "a renderer of another test is still active";
    {
        CRtfRenderer first, second;
        first.SetText(kCandidate, 4500);
        second.SetText(kCandidate, 4500);
        EXPECT_EQ(first.GetId(), 0);
        EXPECT_EQ(second.GetId(), 1);
        EXPECT_EQ(cache.GetCount(), 2);
        EXPECT_EQ(first.GetMeasuredHeight(), second.GetMeasuredHeight());

        // Another width is another entry; going back finds the first one.
        first.SetWidth(6000);
        // Both renderers have an entry at 4500, and the first now has another at 6000.
        EXPECT_EQ(cache.GetCount(), 3);
        first.Release();
        EXPECT_FALSE(first.IsActive());
        EXPECT_EQ(cache.GetCount(), 3);  // entries stay until evicted or the last renderer goes
    }
    // Leaving the block destroys the last active renderer, which empties the cache. Ids then start
    // again at 0, as the next renderer shows.
    EXPECT_EQ(cache.GetCount(), 0);
    CRtfRenderer next;
    next.SetText(kCandidate, 4500);
    EXPECT_EQ(next.GetId(), 0);
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST(RtfRendererTest, WidthZeroFormatsNothing) {
    CRtfRenderer renderer;
    renderer.SetText(kCandidate, 4500);
    ASSERT_GT(renderer.GetMeasuredHeight(), 0);
    const int entries = CMetafileCache::Instance().GetCount();
    // A negative width is taken as 0. Neither value may add a cache entry, and drawing leaves the
    // canvas blank.
    for (int width : {0, -15}) {
        renderer.SetWidth(width);
        EXPECT_EQ(renderer.GetWidth(), 0);
        EXPECT_EQ(renderer.GetHeight(), 0);
        EXPECT_EQ(renderer.GetMeasuredHeight(), 0);
        EXPECT_EQ(CMetafileCache::Instance().GetCount(), entries);
        EXPECT_EQ(InkedRows(DrawInto(renderer, QRect(0, 0, 300, 200), CRtfRenderer::kAlignTop)).first, -1);
    }
}

TEST(RtfRendererTest, MagnificationFormatsInANarrowerPageAndScalesTheHeight) {
    MagnificationGuard guard;
    // Formatted at 3000 twips, the width that 4500 shrinks to at 1.5. The enlarged text must
    // therefore break into the same lines, each half as high again.
    CRtfRenderer plain;
    plain.SetText(kCandidate, 3000);
    const int formatted = plain.GetMeasuredHeight();
    const int lines = plain.GetLineCount();
    ASSERT_GT(lines, 2);  // the party line wraps at this width

    // The magnification is a fixed-point number with 65536 for 1.0, so 1.5 is 98304.
    CRtfRenderer::SetMagnification(98304);  // 1.5
    CRtfRenderer enlarged;
    enlarged.SetText(kCandidate, 4500);
    EXPECT_EQ(enlarged.GetLineCount(), lines);
    EXPECT_EQ(enlarged.GetMeasuredHeight(), formatted * 3 / 2);
    EXPECT_EQ(enlarged.GetHeight(), enlarged.GetMeasuredHeight());

    // Played into the full 300-pixel width, the text fills the enlarged height.
    const auto [first, last] = InkedRows(DrawInto(enlarged, QRect(0, 0, 300, 400), CRtfRenderer::kAlignTop, QSize(300, 400)));
    EXPECT_GE(first, 0);
    EXPECT_LE(last, enlarged.GetMeasuredHeight() / 15);
    // The last ink has to lie within 15 pixels of the measured bottom, which shows that the
    // drawing was enlarged too and not just the number.
    EXPECT_GT(last, enlarged.GetMeasuredHeight() / 15 - 15);

    // A cached rendering is kept when the magnification changes back.
    CRtfRenderer::SetMagnification(65536);
    // Cache entries are looked up by id and width, not by magnification, so Render(false) finds
    // the old rendering and its height. Render(true) formats again at 1.0.
    enlarged.Render(false);
    EXPECT_EQ(enlarged.GetMeasuredHeight(), formatted * 3 / 2);
    enlarged.Render(true);
    // The expected height comes from a fresh renderer at the same width, which has no earlier
    // rendering to reuse.
    EXPECT_EQ(enlarged.GetMeasuredHeight(), [&] {
        CRtfRenderer wide;
        wide.SetText(kCandidate, 4500);
        return wide.GetMeasuredHeight();
    }());
}

TEST(RtfRendererTest, MagnificationOfZeroOrBelowIsRefused) {
    MagnificationGuard guard;
    CRtfRenderer::SetMagnification(98304);
    // The test starts from 1.5 so that a refused call which still reset the value to 1.0 would be
    // noticed.
    for (int32_t bad : {0, -65536}) {
        try {
            CRtfRenderer::SetMagnification(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const CException& e) {
            EXPECT_EQ(CaughtErrorText(e), "Internal Error");
        }
        EXPECT_EQ(CRtfRenderer::GetMagnification(), 98304);
    }
}

TEST(RtfRendererTest, DrawAlignsAShortTextInItsHeight) {
    CRtfRenderer renderer;
    renderer.SetText(kCandidate, 4500);
    const int e = renderer.GetMeasuredHeight();
    // 900 twips are 60 pixels: centring moves the text down by half of that and bottom alignment
    // by all of it. The room counts from the height set here, not from the 200 pixels of the
    // rectangle.
    renderer.SetSize(QSize(4500, e + 900));  // 60 pixels more room than the text needs
    const int top = InkedRows(DrawInto(renderer, QRect(0, 10, 300, 200), CRtfRenderer::kAlignTop)).first;
    const int centre = InkedRows(DrawInto(renderer, QRect(0, 10, 300, 200), CRtfRenderer::kAlignCenter)).first;
    const int bottom = InkedRows(DrawInto(renderer, QRect(0, 10, 300, 200), CRtfRenderer::kAlignBottom)).first;
    ASSERT_GE(top, 10);
    EXPECT_EQ(centre - top, 30);
    EXPECT_EQ(bottom - top, 60);
}

TEST(RtfRendererTest, DrawSqueezesTheTextIntoAShortHeight) {
    CRtfRenderer renderer;
    renderer.SetText(kCandidate, 4500);
    const int e = renderer.GetMeasuredHeight();
    // More than 600 twips is more than 40 pixels, so fitting into 20 at least halves the text.
    ASSERT_GT(e, 600);
    renderer.SetSize(QSize(4500, 280));  // drawn height: (280 + 20) / 15 = 20 pixels
    const auto [first, last] = InkedRows(DrawInto(renderer, QRect(0, 0, 300, 200), CRtfRenderer::kAlignTop));
    EXPECT_GE(first, 0);
    EXPECT_LT(last, 20);
}

// A piece of a text shown over columns: its lines above and below the piece
// stay out of sight, as they do when a metafile plays within a clip.
TEST(RtfRendererTest, ASliceShowsOnlyItsOwnLines) {
    CRtfRenderer renderer;
    renderer.SetText(kCandidate, 4500);
    const std::vector<int32_t> tops = renderer.GetLineTops();
    ASSERT_GE(tops.size(), 3u);
    // The second line runs from its own top to the top of the third, both counted in pixels from
    // the start of the text.
    const int second = TwipsToPixelsForTest(tops[1]), third = TwipsToPixelsForTest(tops[2]);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has a block of its own so that it has finished before the image is read.
        QPainter painter(&image);
        // The last argument is how far into the text the slice begins; that row lands on the top
        // of the rectangle, at 100.
        renderer.DrawSlice(painter, QRect(0, 100, 300, third - second), second);
    }
    const auto [first, last] = InkedRows(image);
    EXPECT_GE(first, 100);
    EXPECT_LT(last, 100 + third - second);
}

TEST(RtfRendererTest, DrawRefusesRectanglesItCannotScaleInto) {
    CRtfRenderer renderer;
    renderer.SetText(kCandidate, 4500);
    EXPECT_EQ(InkedRows(DrawInto(renderer, QRect(0, 0, 0, 100), CRtfRenderer::kAlignTop)).first, -1);
    // 4501 pixels for 4500 twips: less than one twip per pixel.
    EXPECT_EQ(InkedRows(DrawInto(renderer, QRect(0, 0, 4501, 100), CRtfRenderer::kAlignTop, QSize(50, 50))).first, -1);
    // A renderer that was never given a text has no rendering to return, and Draw must cope with
    // that.
    CRtfRenderer inactive;
    EXPECT_EQ(inactive.Render(true), nullptr);
    EXPECT_EQ(InkedRows(DrawInto(inactive, QRect(0, 0, 300, 100), CRtfRenderer::kAlignTop)).first, -1);
}

TEST(RtfRendererTest, PlainTextUsesTheControlsDefaultFormat) {
    CRtfRenderer lines;
    // \r\n counts as one break, the same as \n, so this is three lines and not four.
    lines.SetText("Line one\r\nLine two\nLine three", 4500, CRtfRenderer::SF_TEXT);
    EXPECT_EQ(lines.GetLineCount(), 3);
    CRtfRenderer one;
    one.SetText("Line one", 4500, CRtfRenderer::SF_TEXT);
    EXPECT_EQ(one.GetLineCount(), 1);
    EXPECT_EQ(lines.GetMeasuredHeight(), 3 * one.GetMeasuredHeight());
    // 10-point text: a line is between 12 and 20 pixels.
    EXPECT_GE(one.GetMeasuredHeight(), 12 * 15);
    EXPECT_LE(one.GetMeasuredHeight(), 20 * 15);
}

TEST(RtfRendererTest, EmptyAndOverlongTexts) {
    CRtfRenderer empty;
    empty.SetText("{\\rtf1 }", 4500);
    // A text without characters measures 0, not the height of one blank line.
    EXPECT_EQ(empty.GetMeasuredHeight(), 0);

    // Only what fits the 32767-twip page is formatted.
    std::string tall = "{\\rtf1\\fs24 ";
    // 500 lines of 12 points need at least 500 x 240 = 120000 twips, far more than the page holds,
    // so the count must come out below 500 and the height within 600 twips of the limit.
    for (int i = 0; i < 500; ++i)
        tall += "Line\\par ";
    tall += "}";
    CRtfRenderer renderer;
    renderer.SetText(tall, 4500);
    EXPECT_LE(renderer.GetMeasuredHeight(), CRtfRenderer::kUnboundedHeight);
    EXPECT_GT(renderer.GetMeasuredHeight(), CRtfRenderer::kUnboundedHeight - 600);
    EXPECT_LT(renderer.GetLineCount(), 500);
}

TEST(RtfRendererTest, AssignCopiesContentsAndSizeUnderANewId) {
    CRtfRenderer source;
    source.SetText(kCandidate, 4500);
    // The height is set apart from the measured one to show that Assign copies both the size and
    // the contents.
    source.SetSize(QSize(4500, 2000));
    CRtfRenderer copy;
    copy.Assign(source);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_NE(copy.GetId(), source.GetId());
    EXPECT_EQ(copy.GetContents(), source.GetContents());
    EXPECT_EQ(copy.GetWidth(), 4500);
    EXPECT_EQ(copy.GetHeight(), 2000);
    EXPECT_EQ(copy.GetMeasuredHeight(), source.GetMeasuredHeight());

    CRtfRenderer inactive;
    // Assigning from an inactive renderer releases the target, which loses its width as well.
    copy.Assign(inactive);
    EXPECT_FALSE(copy.IsActive());
    EXPECT_EQ(copy.GetWidth(), 0);
}

TEST(RtfRendererTest, SetFromFileLeavesTheFilePositionAlone) {
    std::istringstream file(kCandidate);
    // The position is moved off the start to show that the text is read from the beginning all the
    // same and the position then put back.
    file.seekg(7);
    CRtfRenderer renderer;
    renderer.SetFromFile(file, 4500, CRtfRenderer::SF_RTF);
    // Contents read from a stream hold just the bytes read, with no NUL added at the end.
    EXPECT_EQ(renderer.GetContents(), kCandidate);
    EXPECT_EQ(file.tellg(), 7);
    CRtfRenderer same;
    same.SetText(kCandidate, 4500);
    EXPECT_EQ(renderer.GetMeasuredHeight(), same.GetMeasuredHeight());

    // With a QSize the given height applies, not the measured one.
    renderer.SetFromFile(file, QSize(4500, 100), CRtfRenderer::SF_RTF);
    EXPECT_EQ(renderer.GetHeight(), 100);
}

// The line counts depend on the metrics of the fonts in use, so a change of fonts can change them
// without a change in the renderer.
struct BallotText {
    const char* file;
    int widthPixels;       // the element's content width on the screen
    int lines100, lines150;  // expected line counts at 1.0 and 1.5
};

// At 1.5 the text is formatted in two thirds of the width, so titles and
// names that fit at 1.0 wrap.
const BallotText kTexts[] = {
    {"ballot_header.rtf", 420, 4, 4},
    {"contest_title.rtf", 300, 2, 3},
    {"candidate.rtf", 300, 2, 3},
    {"proposition.rtf", 420, 7, 11},
    {"instructions.rtf", 420, 6, 9},
};

// Realistic ballot texts drawn offscreen at the normal and the enlarged
// magnification; the pictures are left in build/artifacts/rtf/.
TEST(RtfRendererTest, BallotTextsAtTwoMagnifications) {
    MagnificationGuard guard;
    for (const BallotText& text : kTexts) {
        SCOPED_TRACE(text.file);
        const std::string rtf = testsupport::ReadFileBytes(testsupport::SourcePath(std::string("tests/ballot/fixtures/") + text.file));
        int heights[2] = {};
        // Step 0 has to run first, because the comparison after the loop relates the enlarged
        // height to the normal one.
        for (int step = 0; step < 2; ++step) {
            const int32_t magnification = step == 0 ? 65536 : 98304;
            CRtfRenderer::SetMagnification(magnification);
            CRtfRenderer renderer;
            renderer.SetText(rtf, text.widthPixels * 15);
            const int measured = renderer.GetMeasuredHeight();
            heights[step] = measured;
            EXPECT_EQ(renderer.GetLineCount(), step == 0 ? text.lines100 : text.lines150) << "magnification " << magnification;

            // Ten rows more than measured leave space in which ink below the measured height would
            // show.
            QImage image(text.widthPixels, measured / 15 + 10, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                renderer.Draw(painter, QRect(0, 0, text.widthPixels, image.height()), CRtfRenderer::kAlignTop);
            }
            image.save(QString::fromStdString(
                testsupport::ArtifactPath(std::string("rtf/") + text.file + (step == 0 ? "-100.png" : "-150.png")).string()));

            // The drawing ends on the last measured line: no ink below the
            // measured height, and the last line's ink within a line of it.
            const auto [first, last] = InkedRows(image);
            EXPECT_GE(first, 0);
            EXPECT_LE(last, measured / 15);
            // The allowance grows with the text: 12 pixels at 1.0 and 18 at 1.5.
            EXPECT_GT(last, measured / 15 - 12 * magnification / 65536);
        }
        // With the same lines at both steps the height grows by exactly one half. Where the
        // narrower page wraps the text into more lines, as from 2 to 3 in the contest title, it
        // has to grow by more.
        if (text.lines150 == text.lines100)
            EXPECT_EQ(heights[1], heights[0] * 3 / 2);
        else
            EXPECT_GT(heights[1], heights[0] * 3 / 2);
    }
}


// Texts of the general sample election as the host writes them: at a page
// wide enough for every line, each paragraph and line break is one line; at
// the enlarged magnification the drawing still ends on the measured height.
TEST(RtfRendererTest, SampleElectionTextsAtTwoMagnifications) {
    MagnificationGuard guard;
    const electiongen::Election election =
        electiongen::LoadDescription(testsupport::SourcePath("tools/elections/general.json").string());
    std::vector<std::pair<std::string, std::string>> texts;  // name, RTF
    for (const auto& header : election.ballotHeaders)
        texts.emplace_back("header-" + std::to_string(header.entry.id), header.texts.front().text);
    // The first four contests are enough for a sample. Each contributes its texts in all languages
    // and the first text of its first choice, so neither list may be empty.
    for (size_t i = 0; i < election.contests.size() && i < 4; ++i) {
        const auto& contest = election.contests[i];
        for (const auto& text : contest.texts)
            texts.emplace_back("contest-" + std::to_string(contest.issueId) + "-" + std::to_string(text.languageId), text.text);
        texts.emplace_back("choice-" + std::to_string(contest.issueId), contest.choices.front().texts.front().text);
    }
    // Guards against a description that loads with too few texts, which would let the loop below
    // pass without checking much.
    ASSERT_GE(texts.size(), 8u);
    for (const auto& [name, rtf] : texts) {
        SCOPED_TRACE(name);
        QTextDocument doc;
        ASSERT_TRUE(CRtfReader().Read(rtf, doc));
        // A paragraph is a block, while a line break within one is a separator character.
        // toRawText keeps that character, where toPlainText would turn it into a newline.
        const int logicalLines = doc.blockCount() + static_cast<int>(doc.toRawText().count(QChar::LineSeparator));

        CRtfRenderer wide;
        // The inner loop leaves 1.5 set, so from the second text on this is formatted in 2400 /
        // 1.5 = 1600 pixels, and the lines have to fit there too.
        wide.SetText(rtf, 2400 * 15);
        EXPECT_EQ(wide.GetLineCount(), logicalLines);

        for (int32_t magnification : {65536, 98304}) {
            CRtfRenderer::SetMagnification(magnification);
            CRtfRenderer renderer;
            renderer.SetText(rtf, 300 * 15);
            const int measured = renderer.GetMeasuredHeight();
            // At 300 pixels lines may wrap, which can add to the logical lines but not take any
            // away.
            EXPECT_GE(renderer.GetLineCount(), logicalLines);
            QImage image(300, measured / 15 + 10, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                renderer.Draw(painter, QRect(0, 0, 300, image.height()), CRtfRenderer::kAlignTop);
            }
            image.save(QString::fromStdString(testsupport::ArtifactPath(
                "rtf/general-" + name + (magnification == 65536 ? "-100.png" : "-150.png")).string()));
            const auto [first, last] = InkedRows(image);
            EXPECT_GE(first, 0);
            EXPECT_LE(last, measured / 15);
            // The same allowance as for the fixture texts: the last ink may lie up to 12 pixels
            // above the measured bottom at 1.0, and up to 18 at 1.5.
            EXPECT_GT(last, measured / 15 - 12 * magnification / 65536);
        }
    }
}

}  // namespace
