/*
 * Checks how a font style becomes a real font: the pixel height from size, mode and percentage,
 * the flag bits, and the exchange of painter state. Heights are worked out against a reference
 * rectangle and a shared measuring device, then compared both with the style font and with the
 * font that Qt resolves. The expected families are the Liberation fonts, so the machine that runs
 * these tests must have them and map the three requested faces to them. Select and Restore work as
 * a pair, where Select saves the painter's state and Restore puts it back once.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "ballot/style/ColorStyle.h"
#include "ballot/style/FontStyle.h"
#include "ballot/style/FontTable.h"
#include "ballot/style/StyleFont.h"

namespace {

// The default reference is 100 by 100, so a percentage reads directly as pixels, whichever side it
// is taken from. The face goes in both as a table index and as a name; the table is empty here, so
// every face has index 0 and the name has to tell them apart.
CStyleFont MakeFont(const std::string& face, CStyleFont::Size size, const QRect& reference = QRect(0, 0, 100, 100),
                    bool bold = false, bool italic = false, int rotation = 0) {
    return CStyleFont(TheFontTable(), StyleMeasuringDevice(), reference, ColorRef(0, 0, 128),
                      TheFontTable().FindFace(face), face, size, bold, italic, false, false, rotation);
}

}  // namespace

TEST(StyleFontTest, PixelHeightsFollowSizeModeAndPercentage) {
    struct Case {
        const char* face;
        std::int16_t points;
        std::uint16_t mode;
        std::uint16_t percentage;
        QRect reference;  // left, top, width, height
        int pixels;
        const char* family;
    };
    const QRect square(0, 0, 100, 100);
    // Points are turned into pixels at 96 dots per inch, so 12 points give 12 * 96 / 72 = 16 and
    // 36 give 48. The mode is read as a signed number: 0xFFFE is -2 and takes the height, 10
    // percent of 200 being 20, while 0xFFFF is -1 and takes the width, 10 percent of 250 being 25.
    // The last two rows would give 30000 and 65535 pixels and are both held at 16384.
    const Case cases[] = {
        {"Arial", 12, 0, 100, square, 16, "Liberation Sans"},
        {"Times New Roman", 12, 0, 100, square, 16, "Liberation Serif"},
        {"Courier New", 12, 0, 100, square, 16, "Liberation Mono"},
        {"Arial", 36, 0, 100, square, 48, "Liberation Sans"},
        {"Times New Roman", 10, 0, 100, square, 13, "Liberation Serif"},  // 13.33 truncated
        // A size of -1: mode 0, 1 and below -1 take a percentage of the
        // height; 2, 3 and -1 of the width; 4 and more are the height.
        {"Arial", -1, 0, 50, QRect(0, 0, 300, 100), 50, "Liberation Sans"},
        {"Arial", -1, 1, 25, QRect(10, 20, 300, 80), 20, "Liberation Sans"},
        {"Times New Roman", -1, 0xFFFE, 10, QRect(0, 0, 300, 200), 20, "Liberation Serif"},
        {"Courier New", -1, 2, 50, QRect(0, 0, 80, 300), 40, "Liberation Mono"},
        {"Courier New", -1, 3, 33, QRect(0, 0, 100, 300), 33, "Liberation Mono"},
        {"Arial", -1, 0xFFFF, 10, QRect(0, 0, 250, 300), 25, "Liberation Sans"},
        {"Arial", -1, 6, 100, square, 6, "Liberation Sans"},
        {"Arial", -1, 4, 0, square, 4, "Liberation Sans"},
        // Nothing to measure: the default height of 12 points.
        {"Arial", 0, 0, 100, square, 16, "Liberation Sans"},
        {"Times New Roman", -1, 0, 0, square, 16, "Liberation Serif"},
        {"Courier New", -5, 0, 100, square, 16, "Liberation Mono"},
        // Beyond what the font engine measures correctly.
        {"Arial", -1, 30000, 100, square, 16384, "Liberation Sans"},
        {"Arial", -1, 0, 65535, square, 16384, "Liberation Sans"},
    };
    for (const Case& c : cases) {
        const CStyleFont font = MakeFont(c.face, {c.points, c.mode, c.percentage}, c.reference);
        const std::string label = std::string(c.face) + " " + std::to_string(c.points) + " mode " +
                                  std::to_string(c.mode) + " " + std::to_string(c.percentage) + "%";
        EXPECT_EQ(font.GetPixelHeight(), c.pixels) << label;
        // QFontInfo tells which font was really chosen, not which was asked for, so a missing or
        // substituted font shows up here.
        const QFontInfo resolved(font.GetFont());
        EXPECT_EQ(resolved.pixelSize(), c.pixels) << label;
        EXPECT_EQ(resolved.family().toStdString(), c.family) << label;
        EXPECT_GE(font.GetTextHeight(), c.pixels) << label;
        // The internal leading is the part of the text height above the nominal pixel height, so
        // the check before this one also proves that it is not negative.
        EXPECT_EQ(font.GetInternalLeading(), font.GetTextHeight() - c.pixels) << label;
        EXPECT_GE(font.GetExternalLeading(), 0) << label;
    }
}

TEST(StyleFontTest, FlagsWeightAndRotation) {
    const CStyleFont plain = MakeFont("Arial", {});
    EXPECT_EQ(plain.GetFlags(), 0);
    EXPECT_EQ(plain.GetFont().weight(), QFont::Normal);
    EXPECT_EQ(plain.GetEscapement(), 0);

    const CStyleFont boldItalic = MakeFont("Arial", {}, QRect(0, 0, 100, 100), true, true, 3);
    // Bold is bit 0x04 and italic bit 0x08, while the two lowest bits hold the rotation in quarter
    // turns. The escapement is in tenths of a degree, so a rotation of 3 gives 3 * 900 = 2700.
    EXPECT_EQ(boldItalic.GetFlags(), 0x0C | 3);
    EXPECT_EQ(boldItalic.GetEscapement(), 2700);
    EXPECT_EQ(boldItalic.GetFont().weight(), QFont::Bold);
    EXPECT_TRUE(boldItalic.GetFont().italic());
    EXPECT_TRUE(QFontInfo(boldItalic.GetFont()).bold());
    EXPECT_EQ(MakeFont("Arial", {}, QRect(0, 0, 100, 100), false, false, 1).GetEscapement(), 900);
    EXPECT_EQ(MakeFont("Arial", {}, QRect(0, 0, 100, 100), false, false, 2).GetEscapement(), 1800);

    // The value constructor builds the flags from the switches and keeps a
    // percentage of at least 1.
    CColorStyle red(ColorRef(255, 0, 0));
    CFontStyle style(&red, "Courier New", -1, 0, 0, false, true, true, true, 2);
    EXPECT_EQ(style.m_flags, 0x08 | 0x10 | 0x20 | 2);
    // The percentage of 0 passed in has become 100. With size -1 and mode 0 the font therefore
    // takes the full height of the 60 pixel rectangle below.
    EXPECT_EQ(style.m_percentage, 100);
    // Realise builds the font for this rectangle, and GetFont then hands out the result, which the
    // assertion checks before it is dereferenced.
    style.Realise(StyleMeasuringDevice(), QRect(0, 0, 100, 60));
    ASSERT_NE(style.GetFont(), nullptr);
    EXPECT_EQ(style.GetFont()->GetPixelHeight(), 60);
    EXPECT_EQ(style.GetFont()->GetTextColor(), QColor(255, 0, 0));
    EXPECT_TRUE(style.GetFont()->GetFont().strikeOut());
    EXPECT_EQ(style.GetFont()->GetRotation(), 2);
}

// Lookups in an empty table must answer with 0 or an empty name instead of reading outside it.
// That includes a negative index and one past the end.
TEST(StyleFontTest, TheEmptyFaceTableGivesIndexZeroAndNoFace) {
    const CFontTable& table = TheFontTable();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.FindFace("Times New Roman"), 0);
    EXPECT_EQ(table.GetFace(0), "");
    EXPECT_EQ(table.GetFace(-3), "");
    EXPECT_EQ(table.GetCharset(0), 0);
    EXPECT_EQ(table.GetPitchAndFamily(7), 0);
    CFontStyle style(nullptr, "Times New Roman", 12, 0, 100, false, false, false, false, 0);
    EXPECT_EQ(style.GetFaceIndex(), 0);
}

TEST(StyleFontTest, SelectKeepsWhatThePainterHadUntilRestore) {
    QImage image(40, 40, QImage::Format_RGB32);
    // 3780 dots per metre is about 96 dots per inch, the resolution that the expected pixel
    // heights assume.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    QFont before("Liberation Mono");
    before.setPixelSize(9);
    painter.setFont(before);
    painter.setPen(QColor(1, 2, 3));
    painter.setBackgroundMode(Qt::OpaqueMode);

    CStyleFont font = MakeFont("Arial", {20, 0, 100});
    // Without an earlier Select there is nothing saved, so Restore reports 0 and leaves the
    // painter alone.
    EXPECT_EQ(font.Restore(painter), 0);
    EXPECT_EQ(font.Select(painter), 1);
    // 20 points are 26.67 pixels, cut to 26.
    EXPECT_EQ(painter.font().pixelSize(), 26);
    EXPECT_EQ(painter.pen().color(), QColor(0, 0, 128));
    EXPECT_EQ(painter.backgroundMode(), Qt::TransparentMode);

    // A second Select changes nothing and keeps the first saved state.
    painter.setPen(QColor(9, 9, 9));
    EXPECT_EQ(font.Select(painter), 0);
    EXPECT_EQ(painter.pen().color(), QColor(9, 9, 9));

    EXPECT_EQ(font.Restore(painter), 1);
    EXPECT_EQ(painter.font().pixelSize(), 9);
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(painter.backgroundMode(), Qt::OpaqueMode);
    // Restoring uses up the saved state, so a second call has nothing left to do.
    EXPECT_EQ(font.Restore(painter), 0);
    painter.end();
}
