/*
 * Builds CKeyGrid objects over one fixed rectangle and checks which keys they hold and where, what
 * a touch returns, how a press changes a key's look, and what gets painted. The keys point into a
 * PlainKeyStyles, so that object is declared before its grid and outlives it. Touches go in
 * through OnLButtonDown and come back as a caption, while a RecordingWindow collects the repaint
 * requests. Drawing goes into a QImage whose pixels are compared with the style colours.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <map>
#include <string>
#include <vector>

#include "KeysTestSupport.h"
#include "TestSupport.h"
#include "ballot/keys/KeyGrid.h"

namespace {

// The grid's rectangle; the frame's 5-pixel paddings leave content
// (5, 5, 705, 505): 700 x 500 pixels.
const RECT kGridRect{0, 0, 710, 510};
// The right and bottom edges are exclusive, so the last content pixel is (704, 504).
const RECT kContent{5, 5, 705, 505};

// Gives one single-character caption for each character from first to last, both included. last
// must be below the largest char value, since ++c would otherwise wrap and the loop would not end.
std::vector<std::string> KeyRun(char first, char last) {
    std::vector<std::string> out;
    for (char c = first; c <= last; ++c) out.emplace_back(1, c);
    return out;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<std::string> Captions(const CKeyGrid& grid) {
    std::vector<std::string> out;
    for (const auto& key : grid.Keys()) out.push_back(key->text);
    return out;
}

TEST(KeyGridTest, ModeRowsAndColumnsGiveTheseKeys) {
    struct Case {
        const char* name;
        int mode, rows, columns, gap;
        // Passing -1 for rows or columns takes the style's own count, 5 x 7 by default in
        // PlainKeyStyles; the pad ignores what is passed.
        int expectRows, expectColumns;
        std::vector<std::string> captions;
        std::map<std::string, RECT> rects;  // some keys' rectangles, worked out by hand
    };
    // A cell is the content less the bars, divided by the count and rounded down: (700 - 6 * 2) /
    // 7 = 98, so with bars of 2 the columns start every 100 pixels. Counting from 0, Z is in row
    // 3, column 4, at (405, 305). Back takes the last two columns of the second-last row. Space
    // takes the last row without its first and last columns, and its right edge of 605 takes in
    // the bar after column 5.
    const Case cases[] = {
        // Cells 98 x 98 (688 / 7 and 492 / 5) with bars of 2.
        {"letters on the style's 5 x 7",
         0, -1, -1, 2, 5, 7,
         Join({KeyRun('A', 'Z'), {"Back", "Space"}}),
         {{"A", {5, 5, 103, 103}}, {"G", {605, 5, 703, 103}}, {"H", {5, 105, 103, 203}},
          {"Z", {405, 305, 503, 403}}, {"Back", {505, 305, 703, 403}}, {"Space", {105, 405, 605, 503}}}},
        // Cells 70 x 125; the last four cells stay empty.
        {"letters and digits on 4 x 10",
         1, 4, 10, 0, 4, 10,
         Join({KeyRun('A', 'Z'), KeyRun('0', '9')}),
         {{"Z", {355, 255, 425, 380}}, {"0", {425, 255, 495, 380}}, {"9", {355, 380, 425, 505}}}},
        // Each row after the 36th key holds one key.
        {"letters and digits on 5 x 10",
         1, 5, 10, 0, 5, 10,
         Join({KeyRun('A', 'Z'), KeyRun('0', '9'), {":"}}),
         {{"9", {355, 305, 425, 405}}, {":", {5, 405, 75, 505}}}},
        // Cells 232 x 123 whatever rows and columns are passed.
        {"numeric pad forced to 4 x 3",
         2, 7, 9, 2, 4, 3,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", ",", "0", "-"},
         {{"1", {5, 5, 237, 128}}, {",", {5, 380, 237, 503}}, {"-", {473, 380, 705, 503}}}},
        // Cells 175 x 166: only A to L fit; the wide keys follow anyway.
        {"letters on fewer than 26 cells",
         0, 3, 4, 0, 3, 4,
         Join({KeyRun('A', 'L'), {"Back", "Space"}}),
         {{"L", {530, 337, 705, 503}}, {"Back", {355, 171, 705, 337}}, {"Space", {180, 337, 530, 503}}}},
        {"no rows", 1, 0, 10, 0, 0, 10, {}, {}},
        {"no columns", 0, 5, 0, 0, 5, 0, {}, {}},
    };
    for (const Case& c : cases) {
        PlainKeyStyles styles(c.gap);
        CKeyGrid grid(kGridRect, c.mode, &styles.keyboard, c.rows, c.columns, "Space", "Back");
        EXPECT_EQ(grid.Rows(), c.expectRows) << c.name;
        EXPECT_EQ(grid.Columns(), c.expectColumns) << c.name;
        // Compared as a whole, so a missing, extra or misplaced key fails here; the rectangle
        // lookup below would pass over a listed key that the grid lacks.
        EXPECT_EQ(Captions(grid), c.captions) << c.name;
        for (const auto& key : grid.Keys()) {
            const RECT& r = key->rect;
            EXPECT_EQ(r.Cut(kContent), r) << c.name << ": key " << key->text << " leaves the content";
            EXPECT_EQ(key->style, &styles.keyText) << c.name;
            EXPECT_EQ(key->color, &styles.white) << c.name;
            const auto expected = c.rects.find(key->text);
            if (expected != c.rects.end()) {
                EXPECT_EQ(r, expected->second) << c.name << ": key " << key->text;
            }
        }
    }
}

TEST(KeyGridTest, TouchGivesTheCaptionOfTheKeyUnderThePoint) {
    PlainKeyStyles styles(2);
    CKeyGrid letters(kGridRect, 0, &styles.keyboard, -1, -1, "Space", "Back");
    CKeyGrid digits(kGridRect, 1, &styles.keyboard, 4, 10, "Space", "Back");
    struct Case {
        const char* name;
        CKeyGrid& grid;
        QPoint point;
        std::string caption;
    };
    // With 4 x 10 cells and bars of 2 the digits grid has cells of 68 x 123, starting every 70 and
    // 125 pixels. The point (400, 450) is in column 395 / 70 = 5 of row 445 / 125 = 3, index 35,
    // the 9; (600, 450) gives index 38, past the 36 keys.
    const Case cases[] = {
        {"top left pixel of A", letters, {5, 5}, "A"},
        {"last pixel of A", letters, {102, 102}, "A"},
        {"bar right of A", letters, {103, 50}, ""},
        {"bar below A", letters, {50, 104}, ""},
        {"strip right of the last column", letters, {703, 50}, ""},
        {"frame", letters, {2, 50}, ""},
        {"outside the grid", letters, {800, 50}, ""},
        {"upper wide key", letters, {700, 400}, "Back"},
        {"bottom wide key", letters, {300, 450}, "Space"},
        {"empty cell left of the bottom wide key", letters, {50, 450}, ""},
        {"empty cell in the digits' last row", digits, {600, 450}, ""},
        {"last digit", digits, {400, 450}, "9"},
    };
    for (const Case& c : cases) {
        RecordingWindow window;
        EXPECT_EQ(c.grid.OnLButtonDown(&window, c.point), c.caption) << c.name;
        // A hit asks for one repaint, a miss for none.
        EXPECT_EQ(window.invalidated.size(), c.caption.empty() ? 0u : 1u) << c.name;
        // Both grids serve several cases, so the key is released before the next touch.
        c.grid.OnLButtonUp(&window);
    }
}

TEST(KeyGridTest, APressedKeyShowsPressedUntilTheRelease) {
    PlainKeyStyles styles(2);
    CKeyGrid grid(kGridRect, 0, &styles.keyboard, -1, -1, "Space", "Back");
    RecordingWindow window;
    // Held by reference across press and release: the press must restyle this key object, not swap
    // in another.
    const CLabelElement& b = *grid.Keys()[1];

    // A release without a press changes nothing.
    grid.OnLButtonUp(&window);
    EXPECT_TRUE(window.invalidated.empty());

    ASSERT_EQ(grid.OnLButtonDown(&window, {150, 50}), "B");
    EXPECT_EQ(b.style, &styles.pressedText);
    EXPECT_EQ(b.grid, &styles.pressedGrid);
    EXPECT_EQ(b.color, &styles.black);
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], std::make_pair(b.rect.ToQRect(), false));
    for (const auto& key : grid.Keys()) {
        if (key.get() != &b) {
            EXPECT_EQ(key->style, &styles.keyText) << key->text;
        }
    }

    grid.OnLButtonUp(&window);
    EXPECT_EQ(b.style, &styles.keyText);
    EXPECT_EQ(b.grid, &styles.keyGrid);
    EXPECT_EQ(b.color, &styles.white);
    ASSERT_EQ(window.invalidated.size(), 2u);
    EXPECT_EQ(window.invalidated[1], std::make_pair(b.rect.ToQRect(), false));

    // The first release cleared the press, so a second one asks for no repaint.
    grid.OnLButtonUp(&window);
    EXPECT_EQ(window.invalidated.size(), 2u);
}

// Compares whole QRgb values, so only exact matches count. The colours from qRgb are opaque, as
// are the pixels of the RGB32 canvas.
int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

TEST(KeyGridTest, DrawingPutsBarsInTheGapColourBetweenKeys) {
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const RECT everything{0, 0, 710, 510};
    {
        PlainKeyStyles styles(2);
        CKeyGrid grid(kGridRect, 0, &styles.keyboard, -1, -1, "Space", "Back");
        QImage image = MakeCanvas(710, 510);
        QPainter painter(&image);
        styles.RealiseFonts(image);
        EXPECT_EQ(grid.Draw(painter, everything), 1);
        painter.end();
        EXPECT_EQ(image.pixel(104, 50), red);   // first vertical bar: 103 and 104
        EXPECT_EQ(image.pixel(50, 104), red);   // first horizontal bar
        EXPECT_EQ(image.pixel(504, 480), white);  // keys are drawn over the bars they span
        EXPECT_EQ(image.pixel(10, 10), white);    // a key's background
        EXPECT_EQ(image.pixel(2, 2), qRgb(128, 128, 128));  // the frame's padding
    }
    {
        // The pad's cells are 232 x 123: three full horizontal bars and two
        // full vertical bars, less the crossings counted twice.
        PlainKeyStyles styles(2);
        CKeyGrid grid(kGridRect, 2, &styles.keyboard, -1, -1, "", "");
        QImage image = MakeCanvas(710, 510);
        QPainter painter(&image);
        EXPECT_EQ(grid.Draw(painter, everything), 1);
        painter.end();
        // The horizontal bars give 3 * 2 * 700 = 4200 pixels and the vertical ones 2 * 2 * 500 =
        // 2000; less six crossings of 2 x 2 pixels that makes 6176. The bars run through the whole
        // content: the cells end at y = 503, yet the vertical bars go on to 505.
        EXPECT_EQ(CountPixels(image, red), 3 * 2 * 700 + 2 * 2 * 500 - 3 * 2 * 2 * 2);
        EXPECT_EQ(image.pixel(237, 50), red);
        EXPECT_EQ(image.pixel(50, 129), red);
    }
    {
        PlainKeyStyles styles(0);
        CKeyGrid grid(kGridRect, 0, &styles.keyboard, -1, -1, "Space", "Back");
        RecordingWindow window;
        // Without bars the cells are 100 x 100, so A covers x from 5 up to 105 and this touch
        // presses it before the drawing.
        grid.OnLButtonDown(&window, {10, 10});
        QImage image = MakeCanvas(710, 510);
        QPainter painter(&image);
        EXPECT_EQ(grid.Draw(painter, everything), 1);
        painter.end();
        EXPECT_EQ(CountPixels(image, red), 0);
        EXPECT_EQ(image.pixel(110, 10), white);   // B starts where A ends
        EXPECT_EQ(image.pixel(100, 10), black);   // A is drawn pressed
    }
    {
        // Nothing of the grid in the update rectangle: nothing drawn.
        PlainKeyStyles styles(2);
        CKeyGrid grid(kGridRect, 0, &styles.keyboard, -1, -1, "Space", "Back");
        QImage image = MakeCanvas(710, 510);
        QPainter painter(&image);
        EXPECT_EQ(grid.Draw(painter, RECT{720, 0, 800, 100}), 0);
        painter.end();
        EXPECT_EQ(CountPixels(image, white), 710 * 510);
    }
}

TEST(KeyGridTest, DrawsEachModeForInspection) {
    struct Case {
        const char* file;
        int mode, rows, columns;
    };
    for (const Case& c : {Case{"keygrid-letters.png", 0, -1, -1}, Case{"keygrid-letters-digits.png", 1, 4, 10},
                          Case{"keygrid-pad.png", 2, -1, -1}}) {
        PlainKeyStyles styles(2);
        QImage image = MakeCanvas(710, 510);
        styles.RealiseFonts(image);
        CKeyGrid grid(kGridRect, c.mode, &styles.keyboard, c.rows, c.columns, "Space", "Back");
        RecordingWindow window;
        grid.OnLButtonDown(&window, {150, 150});
        QPainter painter(&image);
        grid.Draw(painter, kGridRect);
        painter.end();
        // Only the saving is asserted; the look is for a person to judge.
        EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ArtifactPath(std::string("keys/") + c.file).string())))
            << c.file;
    }
}

}  // namespace
