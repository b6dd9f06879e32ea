/*
 * Checks the single display elements: frames, bevels, wrapped labels, separators and buttons. Some
 * tests compute rectangles, widths or line breaks and compare them with numbers added up by hand.
 * Others draw an element on a white canvas and read pixels back, either at chosen points or
 * through helpers that report which rows or columns hold ink. Elements are given pointers to their
 * styles, so a style has to be declared before the element that uses it and live as long.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "BallotTestSupport.h"
#include "ballot/BallotElement.h"
#include "ballot/BevelElement.h"
#include "ballot/ButtonElement.h"
#include "ballot/LabelElement.h"
#include "ballot/StateLabel.h"
#include "ballot/style/BevelStyle.h"
#include "ballot/style/ButtonStyle.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/PicTextStyle.h"
#include "ballot/style/SelectStyle.h"
#include "ballot/style/TextStyle.h"
#include "platform/qt/TextRecordingDevice.h"

namespace {

// Stored and compared by address, so a test can tell which colour an element picked, and they
// outlive the styles that point at them.
CColorStyle white(ColorRef(255, 255, 255));
CColorStyle red(ColorRef(255, 0, 0));
CColorStyle blue(ColorRef(0, 0, 255));

// Side bits are 1 top, 2 bottom, 4 left and 8 right, so 15 is all four; paddings and margins are
// given left, top, right, bottom. The side band's width applies left and right, the top band's
// height at top and bottom.
CGridStyle Bands(std::uint16_t sides, std::uint16_t sideBand, std::uint16_t topBand, int outline,
                 CGridStyle::Edges padding = {}, CGridStyle::Edges margins = {}) {
    return CGridStyle(&white, &red, nullptr, 1, sides, sideBand, topBand, outline, 1, 0, padding, margins);
}

TEST(DisplayElementsTest, ContentRectangleAndOverheadsFollowTheGrid) {
    struct Case {
        const char* name;
        CGridStyle grid;
        RECT rect;
        int pads[4];
        RECT content;
        int vertical;
    };
    // An edge adds up outline, margin, band and padding: the first case has 1 + 10 + 3 + 1 = 15 on
    // the left and 28 + 50 = 78 of overhead from top to bottom. A pad of -1 takes the grid's
    // padding. In the last case the content is cut to an empty strip at 20, yet the overhead is
    // still the full 50.
    const Case cases[] = {
        {"outline, margins, bands and grid paddings", Bands(15, 3, 5, 1, {1, 2, 3, 4}, {10, 20, 30, 40}),
         {0, 0, 200, 200}, {-1, -1, -1, -1}, {1 + 10 + 3 + 1, 1 + 20 + 5 + 2, 200 - 1 - 30 - 3 - 3, 200 - 1 - 40 - 5 - 4},
         1 + 20 + 5 + 2 + 1 + 40 + 5 + 4},
        {"an element's padding of 0 overrides the grid's", Bands(15, 3, 5, 0, {6, 6, 6, 6}), {0, 0, 100, 100},
         {0, -1, 0, 0}, {3, 11, 97, 95}, 5 + 6 + 5},
        {"only the sides named carry bands", Bands(1 | 4, 3, 5, 0), {0, 0, 100, 100}, {-1, -1, -1, -1},
         {3, 5, 100, 100}, 5},
        {"a top band taller than the element fills it", Bands(1, 0, 50, 0), {0, 0, 100, 20}, {-1, -1, -1, -1},
         {0, 20, 100, 20}, 50},
    };
    for (const Case& c : cases) {
        CGridStyle grid = c.grid;
        CBallotElement element(c.rect, &grid, c.pads[0], c.pads[1], c.pads[2], c.pads[3]);
        EXPECT_EQ(element.GetContentRect(), c.content) << c.name;
        EXPECT_EQ(element.GetVerticalOverhead(), c.vertical) << c.name;
        EXPECT_EQ(element.color, &white) << c.name;
    }
    CBallotElement bare(RECT{5, 5, 50, 50}, nullptr);
    EXPECT_EQ(bare.GetContentRect(), (RECT{5, 5, 50, 50}));
    EXPECT_EQ(bare.GetOverhead(15), 0);
    EXPECT_EQ(bare.color, nullptr);
}

TEST(DisplayElementsTest, SetContentHeightAddsTheFrameAndMovesTheClip) {
    CGridStyle grid = Bands(15, 2, 4, 1, {1, 2, 3, 4});
    CBallotElement element(RECT{10, 10, 110, 11}, &grid);
    // The element starts one pixel high; the frame adds 7 above and 9 below the 30, so the bottom
    // lands on 10 + 46 = 56.
    element.SetContentHeight(30);
    EXPECT_EQ(element.rect.bottom, 10 + 30 + (1 + 4 + 2) + (1 + 4 + 4));
    EXPECT_EQ(element.clip.bottom, element.rect.bottom);
    EXPECT_EQ(element.GetContentRect().Height(), 30);
    EXPECT_EQ(element.GetOverhead(4 | 8), (1 + 2 + 1) + (1 + 2 + 3));
}

TEST(DisplayElementsTest, FrameDrawsBandsOutlineAndBackground) {
    CGridStyle grid = Bands(15, 4, 4, 1, {2, 2, 2, 2});
    grid.m_background = &blue;
    CBallotElement element(RECT{10, 10, 60, 60}, &grid);
    QImage image = MakeCanvas(80, 80);
    QPainter painter(&image);
    EXPECT_EQ(element.DrawBackground(painter, {0, 0, 80, 80}, grid.GetBackgroundBrush(), grid.GetForegroundBrush()),
              1);
    painter.end();
    // From the left edge at 10 come one pixel of outline, four of band (11 to 14) and two of
    // padding (15 and 16), with content from 17.
    EXPECT_EQ(image.pixelColor(10, 30), QColor(Qt::black));  // outline
    EXPECT_EQ(image.pixelColor(11, 30), QColor(Qt::red));    // band
    EXPECT_EQ(image.pixelColor(14, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(15, 30), QColor(Qt::blue));   // padding, then content
    EXPECT_EQ(image.pixelColor(35, 35), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(60, 30), QColor(Qt::white));  // right is exclusive

    // Outside the update rectangle nothing is painted, and the content is
    // reported not visible.
    QImage untouched = MakeCanvas(80, 80);
    QPainter other(&untouched);
    EXPECT_EQ(element.DrawBackground(other, {0, 0, 5, 5}, grid.GetBackgroundBrush(), grid.GetForegroundBrush()), 0);
    other.end();
    EXPECT_EQ(untouched.pixelColor(35, 35), QColor(Qt::white));
}

TEST(DisplayElementsTest, IntersectsCountsTouchingEdgesAndTheClip) {
    CElementRect element(10, 10, 20, 20);
    EXPECT_TRUE(element.Intersects({20, 20, 30, 30}));  // edges touch
    EXPECT_TRUE(element.Intersects({0, 0, 10, 10}));
    EXPECT_FALSE(element.Intersects({21, 0, 30, 30}));
    // With its clip moved off its own rectangle an element has no visible part, so even an update
    // area covering both does not meet it.
    element.clip = {30, 30, 40, 40};
    EXPECT_FALSE(element.Intersects({0, 0, 100, 100}));
}

TEST(DisplayElementsTest, BevelWidthRules) {
    struct Case {
        int width;
        std::uint16_t flags;
        int effective;
    };
    // With 0x41 both 5 and 2 become 4, but 0 stays 0, so a side without a bevel gains none; with
    // 0x11 the 9 drops to 1, and with 0x09 or 0x01 the width is kept.
    const Case cases[] = {{5, 0x41, 4}, {2, 0x41, 4}, {0, 0x41, 0}, {6, 0x09, 6}, {7, 0x01, 7}, {9, 0x11, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CBevelElement::EffectiveWidth(c.width, c.flags), c.effective) << c.width << " " << c.flags;

    CBevelStyle style(&red, &blue, &white, &blue, &red, 0x01, 4, 50, 50, 0, 0);
    // A width limited to the rectangle when only one side carries it.
    EXPECT_EQ(CBevelElement({0, 0, 20, 20}, &style).GetWidthH(), 20);
    // With flags 0x401 the left side is set in by 12, twice the width of 6, and the other three by
    // 6.
    EXPECT_EQ(CBevelElement({0, 0, 20, 20}, &style, 6, 6, 15, 0, 0x401).GetInnerRect(), (RECT{12, 6, 14, 14}));
}

TEST(DisplayElementsTest, ThinFourRingBevelDrawsRingsOfOneThreeOneAndOnePixels) {
    CColorStyle shade3(ColorRef(255, 0, 0)), shade2(ColorRef(0, 255, 0)), shade1(ColorRef(0, 0, 255)),
        shade0(ColorRef(255, 255, 0));
    // Flags: raised, four rings with the thin second ring, all shades.
    CBevelStyle style(&shade3, &shade2, &shade1, &shade0, nullptr, 0x49, 15, 6, 6, 0, 0);
    CBevelElement bevel({0, 0, 40, 40}, &style);
    // The rings add up to 1 + 3 + 1 + 1 = 6, which is why the inner rectangle starts at 6.
    EXPECT_EQ(bevel.GetInnerRect(), (RECT{6, 6, 34, 34}));
    QImage image = MakeCanvas(40, 40);
    QPainter painter(&image);
    bevel.Draw(painter, {0, 0, 40, 40});
    painter.end();
    const std::vector<QColor> expected = {Qt::red, Qt::green, Qt::green, Qt::green, Qt::blue, Qt::yellow, Qt::white};
    // Row 20 is halfway down, clear of the corners, so the columns cross just the left side; x = 6
    // is past the bevel and still canvas.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(image.pixelColor(x, 20), expected[static_cast<std::size_t>(x)]) << x;
}

// Every character 10 pixels wide.
int TenEach(const std::string& s) { return static_cast<int>(s.size()) * 10; }

// Widths come from TenEach, so no font plays a part: at width 50, "aa bb" is exactly 50 and stays
// together, while a further " cc" would make 80. A break may be a real control character or a
// backslash followed by n, N, r or R as two characters, and both kinds count.
TEST(DisplayElementsTest, LabelLineBreaking) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"backslash n breaks", "A\\nB", 500, {"A", "B"}},
        {"backslash N, r and R break", "A\\NB\\rC\\RD", 500, {"A", "B", "C", "D"}},
        {"backslash t is text", "A\\tB", 500, {"A\\tB"}},
        {"CR LF and backslash r n are one break", "A\r\nB\\r\\nC", 500, {"A", "B", "C"}},
        {"two line feeds give an empty line", "A\n\nB", 500, {"A", "", "B"}},
        {"a break at the end gives no line", "A B\n", 500, {"A B"}},
        {"a two-character break at the end too", "A\\n", 500, {"A"}},
        {"leading blanks skipped, inner blanks kept", "   A  B", 500, {"A  B"}},
        {"words move to the next line", "aa bb cc", 50, {"aa bb", "cc"}},
        {"a word wider than a line stands alone", "a bbbbbbbbbb c", 50, {"a", "bbbbbbbbbb", "c"}},
        {"an empty text", "", 50, {}},
        {"blanks only", "  \t ", 50, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CLabelElement::BreakLines(c.text, c.width, 0, TenEach), c.lines) << c.name;
    // The first line may use the offset more.
    EXPECT_EQ(CLabelElement::BreakLines("aa bb cc", 40, 20, TenEach), (std::vector<std::string>{"aa bb", "cc"}));
}

// The rows of image holding anything but white.
std::pair<int, int> InkedRows(const QImage& image) {
    // Both stay -1 if nothing is inked. The inner loop stops at a row's first inked pixel, as one
    // is enough to count the row.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(DisplayElementsTest, LabelAlignmentPlacesTheBlockOfLines) {
    // The third argument numbers the nine places row by row: 5 is the middle and 9 the bottom
    // right.
    CTextStyle bottomRight(nullptr, nullptr, 9, 0, 1, 0);
    CTextStyle centre(nullptr, nullptr, 5, 0, 1, 0);
    auto draw = [](CTextStyle* style) {
        QImage image = MakeCanvas(200, 200);
        QPainter painter(&image);
        painter.setFont(QFont("Liberation Sans", 12));
        CLabelElement label(0, 0, 200, 200, "one\ntwo\nthree", style);
        // Wrapping with false leaves the height at 200; fitted to its lines, the label would have
        // no spare room to align in.
        label.Wrap(painter, false);
        EXPECT_EQ(label.lineCount, 3);
        EXPECT_EQ(label.Draw(painter, {0, 0, 200, 200}), 1);
        painter.end();
        return InkedRows(image);
    };
    QImage probe = MakeCanvas(1, 1);
    const int lineHeight = QFontMetrics(QFont("Liberation Sans", 12), &probe).height();
    const auto [bottomFirst, bottomLast] = draw(&bottomRight);
    EXPECT_GT(bottomLast, 200 - lineHeight / 2);  // the last line sits on the bottom edge
    EXPECT_GE(bottomFirst, 200 - 3 * lineHeight);
    const auto [centreFirst, centreLast] = draw(&centre);
    EXPECT_NEAR((centreFirst + centreLast) / 2, 100, lineHeight / 2);
}

TEST(DisplayElementsTest, WrapFitsTheHeightToTheLines) {
    QImage image = MakeCanvas(10, 10);
    QPainter painter(&image);
    CLabelElement label(0, 0, 300, 1, "first\\nsecond\\n", nullptr);
    // The trailing break opens no third line, and true makes the one-pixel rectangle grow to the
    // two lines.
    EXPECT_EQ(label.Wrap(painter, true), 2);
    EXPECT_EQ(label.wrapped, "first\nsecond");
    EXPECT_EQ(label.rect.Height(), 2 * QFontMetrics(painter.font(), painter.device()).height());
}

TEST(DisplayElementsTest, SeparatorIsAsHighAsItsTopSideAndDrawsOnlyThatSide) {
    CGridStyle outlined = Bands(15, 3, 4, 1);
    CTextStyle outlinedText(&outlined, nullptr, 5, 0, 1, 0);
    CSelectStyle outlinedSelect(&outlinedText, nullptr, nullptr);
    // The height is the outline plus the top band, 1 + 4 = 5 here and 4 in the grid without
    // outline below; the bottom side does not count.
    EXPECT_EQ(CStateLabel(10, 10, 50, &outlinedSelect).rect, (RECT{10, 10, 60, 15}));

    CGridStyle grid = Bands(15, 3, 4, 0);
    CTextStyle text(&grid, nullptr, 5, 0, 1, 0);
    CSelectStyle select(&text, &text, &text);
    CStateLabel separator(10, 10, 50, &select);
    EXPECT_EQ(separator.rect, (RECT{10, 10, 60, 14}));
    // Made 20 pixels high so that left and bottom bands would have room to show if they were
    // drawn.
    separator.SetRect(10, 10, 60, 30);
    QImage image = MakeCanvas(80, 40);
    QPainter painter(&image);
    separator.DrawTopSideOnly(painter, {0, 0, 80, 40});
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 13), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(11, 25), QColor(Qt::white));  // no left band
    EXPECT_EQ(image.pixelColor(30, 29), QColor(Qt::white));  // no bottom band
    EXPECT_EQ(grid.m_sides, 15);                             // the shared style is untouched
}

TEST(DisplayElementsTest, ButtonPressReleaseAndEnable) {
    // One text style for each look, so that the address in button.style tells which look is in
    // use. The states are 0 up, 1 pressed and 2 disabled.
    CTextStyle upText, pressedText, disabledText;
    CPicTextStyle up(nullptr, &upText, 0), pressed(nullptr, &pressedText, 0), disabled(nullptr, &disabledText, 0);
    CButtonStyle style(&up, &pressed, &disabled);
    CButtonElement button({0, 0, 100, 40}, "Next", "next.bmp", &style);
    RecordingWindow window;
    EXPECT_EQ(button.style, &upText);

    EXPECT_EQ(button.OnLButtonDown(&window, QPoint(150, 10)), 0);  // outside
    EXPECT_EQ(button.OnLButtonDown(&window, QPoint(50, 10)), 1);
    EXPECT_EQ(button.GetState(), 1);
    EXPECT_EQ(button.style, &pressedText);
    EXPECT_EQ(window.captures, 1);
    EXPECT_EQ(button.Enable(&window, true), 1);  // enabling a pressed button leaves it pressed
    // Released outside: still the button's activation.
    EXPECT_EQ(button.OnLButtonUp(&window, QPoint(500, 500)), 1);
    EXPECT_EQ(button.GetState(), 0);
    EXPECT_EQ(window.releases, 1);
    EXPECT_EQ(button.OnLButtonUp(&window, QPoint(50, 10)), 0);

    EXPECT_EQ(button.Enable(&window, false), 2);
    EXPECT_EQ(button.style, &disabledText);
    EXPECT_EQ(button.OnLButtonDown(&window, QPoint(50, 10)), 0);
    EXPECT_EQ(button.Enable(&window, true), 0);
    EXPECT_FALSE(window.invalidated.empty());
    EXPECT_FALSE(window.invalidated.back().second);
}

// Rows of image between top and bottom that hold anything but white.
std::vector<int> InkRows(const QImage& image, int top, int bottom) {
    std::vector<int> rows;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Columns [first, last] of area that hold anything but white; (-1, -1) when blank.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area) {
    int first = -1, last = -1;
    // QRect's right and bottom are the last column and row inside it, hence <=.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// A caption in 24-point Arial with the paragraph alignment given ("ql", "qc", "qr").
std::string Caption(const char* alignment, const char* text) {
    return std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\") + alignment +
           "\\fs48 " + text + "}";
}

// A button framed unevenly, so that its content area is off the middle of its rectangle.
struct CaptionButton {
    // Each style points at the member before it, so the declaration order matters, and a copy
    // would still point into the original. Left takes 2 + 10 and right 2 + 40, so the content runs
    // from 12 to 318 with its middle at 165, 15 pixels off the button's 180; centring on the wrong
    // rectangle would miss the tolerance of 2.
    CGridStyle grid = Bands(15, 2, 2, 0, {10, 2, 40, 2});
    CTextStyle text{&grid, nullptr, 5, 0, 1, 0};
    CPicTextStyle up{nullptr, &text, 0};
    CButtonStyle style{&up, &up, &up};
    static constexpr RECT kRect{0, 0, 360, 120};

    QImage Draw(CTextElement& element) const {
        QImage image = MakeCanvas(kRect.right, kRect.bottom);
        QPainter painter(&image);
        element.Draw(painter, kRect);
        return image;
    }
};

// Whatever alignment its paragraph carries, a caption's ink stands in the
// middle of the button's content area; a text element shows the same text as
// it is aligned.
TEST(DisplayElementsTest, ButtonCentresItsCaptionAcrossItsContentArea) {
    struct Case {
        const char* name;
        const char* alignment;
        int32_t magnification;
    };
    const Case cases[] = {
        {"left-aligned", "ql", 65536},
        {"right-aligned", "qr", 65536},
        {"left-aligned, formatted under one and a half times the magnification", "ql", 3 * 65536 / 2},
    };
    const int32_t saved = CRtfRenderer::GetMagnification();
    for (const Case& c : cases) {
        CaptionButton fixture;
        // The magnification is held statically, so it is put back at once: just the construction
        // of the two elements runs under the case's value, and the drawing happens under the saved
        // one.
        CRtfRenderer::SetMagnification(c.magnification);
        CButtonElement button(CaptionButton::kRect, Caption(c.alignment, "Democratic"), "", &fixture.style);
        CTextElement text(CaptionButton::kRect, Caption(c.alignment, "Democratic"), &fixture.text);
        CRtfRenderer::SetMagnification(saved);
        const QRect content = button.GetContentRect().ToQRect();
        const auto [left, right] = InkColumns(fixture.Draw(button), content);
        ASSERT_GE(left, 0) << c.name;
        // The last column is part of the ink, hence + 1: columns 100 to 229 are 130 wide with
        // their middle at 165.
        EXPECT_NEAR((left + right + 1) / 2.0, content.left() + content.width() / 2.0, 2.0) << c.name;
        // The text element keeps the paragraph's alignment.
        const auto [textLeft, textRight] = InkColumns(fixture.Draw(text), content);
        // Compared through std::string, because == on two char pointers compares addresses.
        if (c.alignment == std::string("ql")) EXPECT_LT(textLeft, content.left() + 5) << c.name;
        else EXPECT_GT(textRight, content.right() - 5) << c.name;
    }
}

// A caption that is centred already, or fills the button, is drawn where
// its paragraph puts it.
TEST(DisplayElementsTest, ButtonDrawsACaptionThatNeedsNoCentringAsATextElementDoes) {
    struct Case {
        const char* name;
        std::string caption;
    };
    const Case cases[] = {
        {"centred", Caption("qc", "Republican")},
        {"centred as a screen makes its own captions", MakeRtfParagraph("Republican", 48)},
        {"justified over two lines, the first filling the button",
         Caption("qj", "Reform Alliance of the North and South")},
    };
    for (const Case& c : cases) {
        CaptionButton fixture;
        CButtonElement button(CaptionButton::kRect, c.caption, "", &fixture.style);
        CTextElement text(CaptionButton::kRect, c.caption, &fixture.text);
        // Compared pixel for pixel: the button must add no shift at all, not even one within a
        // tolerance.
        EXPECT_EQ(fixture.Draw(button), fixture.Draw(text)) << c.name;
    }
}

// A caption that wraps keeps its lines' alignment among themselves; the
// block of lines is centred.
TEST(DisplayElementsTest, ButtonCentresTheBlockOfAWrappedCaption) {
    CaptionButton fixture;
    CButtonElement button(CaptionButton::kRect, Caption("ql", "Reform Alliance of the North"), "",
                          &fixture.style);
    const QImage content = fixture.Draw(button).copy(button.GetContentRect().ToQRect());
    const std::vector<int> rows = InkRows(content, 0, content.height());
    ASSERT_FALSE(rows.empty());
    // Lines are the runs of inked rows.
    std::vector<QRect> lines;
    int start = rows.front();
    // Runs one step past the end to close the last line. Rows 3, 4, 5, 9, 10 give a band of 3 rows
    // from 3 at i = 3, and one of 2 rows from 9 at i = 5.
    for (std::size_t i = 1; i <= rows.size(); ++i) {
        if (i == rows.size() || rows[i] != rows[i - 1] + 1) {
            const QRect band(0, start, content.width(), rows[i - 1] - start + 1);
            const auto [left, right] = InkColumns(content, band);
            lines.push_back(QRect(QPoint(left, band.top()), QPoint(right, band.bottom())));
            if (i < rows.size()) start = rows[i];
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    const QRect block = lines[0].united(lines[1]);
    EXPECT_NEAR((block.left() + block.right() + 1) / 2.0, content.width() / 2.0, 2.0);
    // Left-aligned lines still start together, and the shorter one is not centred on its own.
    EXPECT_NEAR(lines[0].left(), lines[1].left(), 2);
    // Widths more than 20 apart make the check above count: centred one by one, the lines would
    // start more than 10 apart.
    EXPECT_GT(std::abs(lines[0].width() - lines[1].width()), 20);
}

TEST(DisplayElementsTest, ALabelLineOutsideThePaintedAreaDoesNotStopTheLinesBelowIt) {
    // Lines boxed to their text: repainting only the last line's strip must
    // still draw it though the first lines' boxes are outside the strip.
    CLabelElement label(0, 0, 200, 120, "First\nSecond\nThird", nullptr, nullptr, 1, 1, 0);
    QImage whole = MakeCanvas(200, 120);
    {
        QPainter painter(&whole);
        label.Draw(painter, RECT{0, 0, 200, 120});
    }
    const std::vector<int> ink = InkRows(whole, 0, 120);
    ASSERT_FALSE(ink.empty());
    // Starts a quarter of the inked height above the last inked row, inside the third line: ink
    // from row 4 to 52 gives 52 - 48 / 4 = 40.
    const int strip = ink.back() - (ink.back() - ink.front()) / 4;
    QImage part = MakeCanvas(200, 120);
    {
        QPainter painter(&part);
        label.Draw(painter, RECT{0, strip, 200, 120});
    }
    EXPECT_FALSE(InkRows(part, strip, 120).empty());
}

// A line the label's box has no room for stays out of sight, and a recording
// of the drawing finds it cut off: a key whose caption wraps to a second line
// in a box one line high must not pass for a whole caption.
TEST(DisplayElementsTest, ALabelLineItsBoxHasNoRoomForIsCutOff) {
    CTextRecordingDevice device(QSize(200, 120));
    {
        QPainter painter(&device);
        painter.setFont(QFont("Liberation Sans", 12));
        const int lineHeight = QFontMetrics(painter.font(), painter.device()).height();
        const int topCentre = 2;
        // The box is exactly one line high, so the second line lies wholly below it.
        CLabelElement label(10, 10, 190, 10 + lineHeight, "Back\nSpace", nullptr, nullptr, topCentre);
        label.Wrap(painter, false);
        ASSERT_EQ(label.lineCount, 2);
        EXPECT_EQ(label.Draw(painter, {0, 0, 200, 120}), 0);
    }
    // The device lists a line even when the clip hides it, so both are expected, and the clipped
    // flag tells them apart.
    ASSERT_EQ(device.Texts().size(), 2u);
    EXPECT_FALSE(device.Texts()[0].clipped);
    EXPECT_EQ(device.Texts()[1].text, QStringLiteral("Space"));
    EXPECT_TRUE(device.Texts()[1].clipped);
    // Nothing of it shows.
    for (int y = 10 + static_cast<int>(device.Texts()[0].line.height()); y < 120; ++y) {
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(device.Image().pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
}

}  // namespace
