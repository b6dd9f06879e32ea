/*
 * Checks single styles on their own: frame widths of a grid, brushes, vote box marks and the
 * stored form of a keyboard style. The styles refer to each other by plain pointers, so the
 * objects they point to are kept alive by the test or its arrays. When stored, a pointer becomes
 * its index in the matching array, and reading needs the same arrays to turn it back.
 */
#include <gtest/gtest.h>

#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/KeyboardStyle.h"
#include "ballot/style/StyleArrays.h"
#include "ballot/style/VoteBoxStyle.h"

TEST(StyleObjectsTest, FrameWidthCountsOutlineAndCarriedBands) {
    struct Case {
        std::uint16_t kind, sides, sideBand, topBand;
        std::int32_t outline;
        std::uint16_t asked;
        int width;
    };
    // The sides are bits: 1 and 2 for top and bottom, 4 and 8 for left and right. For each side
    // asked for, the outline counts, and the band counts if the grid carries that side. With all
    // four sides asked for, row three gives 2 + 2 + 3 + 3 for the bands plus 4 for the outline,
    // which is 14. Row five has no bands left and right, so just the outline remains, 1 + 1. Kinds
    // 0 and 3 give 0 whatever the other values.
    const Case cases[] = {
        {1, 15, 2, 3, 0, 12, 4},   // left and right bands
        {1, 15, 2, 3, 1, 12, 6},   // plus the outline on both sides
        {2, 15, 2, 3, 1, 15, 14},  // every side
        {1, 4, 2, 3, 0, 12, 2},    // only the left side carries a band
        {1, 3, 2, 3, 1, 12, 2},    // top and bottom carried, not asked for
        {1, 15, 2, 3, 0, 1, 3},    // the top band
        {3, 15, 9, 9, 1, 15, 0},   // no frame at all
        {0, 15, 9, 9, 1, 15, 0},
    };
    for (const Case& c : cases) {
        CGridStyle grid(nullptr, nullptr, nullptr, c.kind, c.sides, c.sideBand, c.topBand, c.outline, 1, 0, {}, {});
        EXPECT_EQ(grid.GetFrameWidth(c.asked), c.width) << "kind " << c.kind << " sides " << c.sides << " asked "
                                                       << c.asked;
    }
}

TEST(StyleObjectsTest, BrushesFollowTheirColours) {
    CColorStyle blue(ColorRef(0, 0, 255));
    CColorStyle yellow(ColorRef(255, 255, 0));
    EXPECT_EQ(blue.GetBrush().color(), QColor(0, 0, 255));
    // The brush has already been handed out once, so this shows that a new colour reaches it and
    // no old brush stays behind.
    blue.SetColor(ColorRef(1, 2, 3));
    EXPECT_EQ(blue.GetBrush().color(), QColor(1, 2, 3));
    EXPECT_EQ(CColorStyle().GetColor(), 0x00FFFFFFu);

    CGridStyle grid;
    EXPECT_EQ(grid.GetBackgroundBrush(), nullptr);
    EXPECT_EQ(grid.GetForegroundBrush(), nullptr);
    grid.m_background = &yellow;
    // A grid without a foreground colour falls back to its background. The addresses are compared
    // because the grid returns the colour's own brush and not a copy, so the colour must outlive
    // its use.
    EXPECT_EQ(grid.GetForegroundBrush(), &yellow.GetBrush());
    grid.m_foreground = &blue;
    EXPECT_EQ(grid.GetBackgroundBrush(), &yellow.GetBrush());
    EXPECT_EQ(grid.GetForegroundBrush(), &blue.GetBrush());
}

TEST(StyleObjectsTest, VoteBoxMarksByState) {
    CVoteBoxStyle box;
    box.m_marks = {"-", "X", "/"};
    EXPECT_EQ(box.GetMark(0), "-");
    EXPECT_EQ(box.GetMark(1), "X");
    EXPECT_EQ(box.GetMark(2), "/");
    // States outside the three marks, above or below, give the first mark.
    EXPECT_EQ(box.GetMark(5), "-");
    EXPECT_EQ(box.GetMark(-1), "-");
}

TEST(StyleObjectsTest, KeyboardStyleStoresItsReferencesThenItsWords) {
    CColorStyleArray colors;
    CGridStyleArray grids;
    CTextStyleArray texts;
    colors.AddStyle(0);
    colors.AddStyle(ColorRef(80, 80, 80));
    grids.AddStyle(nullptr, nullptr, nullptr, 1, 15, 1, 1, 0, 1, 0, {}, {});
    texts.AddStyle(nullptr, nullptr, 5, 0, 1, 0);
    // A second text gives the normal and the pressed key different indexes, so that swapping the
    // two would change the bytes.
    texts.AddStyle(nullptr, nullptr, 5, 0, 1, 0);
    CKeyboardStyle keyboard(grids.GetAt(0), texts.GetAt(1), texts.GetAt(0), colors.GetAt(1), 3, 5, 12);

    CArchive out(CArchive::store, "keyboard");
    keyboard.SerializeRefs(out, colors, grids, texts, 1, 0);
    // The seven words are stored low byte first: frame grid 0, key text 1, pressed text 0, gap
    // colour 1, then 3, 5 and 12. The explicit length is needed because the string starts with a
    // zero byte, where a plain literal would end.
    const std::string expected("\x00\x00\x01\x00\x00\x00\x01\x00\x03\x00\x05\x00\x0C\x00", 14);
    EXPECT_EQ(out.GetStoredBytes(), expected);

    CKeyboardStyle read;
    CArchive in(CArchive::load, "keyboard", expected);
    read.SerializeRefs(in, colors, grids, texts, 1, 0);
    EXPECT_EQ(read.m_frameGrid, grids.GetAt(0));
    EXPECT_EQ(read.m_keyText, texts.GetAt(1));
    EXPECT_EQ(read.m_pressedKeyText, texts.GetAt(0));
    EXPECT_EQ(read.m_gapColor, colors.GetAt(1));
    EXPECT_EQ(read.m_keyGap, 3);
    EXPECT_EQ(read.m_rows, 5);
    EXPECT_EQ(read.m_columns, 12);
}
