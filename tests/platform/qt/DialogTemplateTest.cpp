// Dialog templates: dialog units through the font's base units, the font
// substitution, and controls found by their ids.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/DialogTemplate.h"

namespace {

using Kind = CDialogTemplate::Kind;

TEST(DialogTemplateTest, DialogUnitsScaleWithTheFontsBaseUnits) {
    CDialogTemplate small(100, 50, "MS Sans Serif", 8, {});
    CDialogTemplate large(100, 50, "MS Sans Serif", 14, {});
    // The base units depend on the font and the machine, so the test bounds them loosely and
    // derives its expected pixels from them instead of from fixed numbers.
    QSize base = small.BaseUnits();
    EXPECT_GT(base.width(), 3);
    EXPECT_GT(base.height(), 8);
    EXPECT_GT(large.BaseUnits().width(), base.width());

    // x * width / 4 and y * height / 8, rounded; edges map, so sizes follow.
    for (QRect units : {QRect(0, 0, 4, 8), QRect(7, 70, 50, 14), QRect(143, 70, 50, 14), QRect(3, 5, 1, 1)}) {
        QRect pixels = small.MapDialogRect(units);
        // Doubling before adding half the divisor rounds to nearest in whole numbers. With a base
        // width of 6, x = 7 is 10.5 pixels: (7 * 6 * 2 + 4) / 8 = 11.
        auto mapX = [&](int x) { return (x * base.width() * 2 + 4) / 8; };
        auto mapY = [&](int y) { return (y * base.height() * 2 + 8) / 16; };
        EXPECT_EQ(pixels.left(), mapX(units.left()));
        EXPECT_EQ(pixels.top(), mapY(units.top()));
        // The width is the difference of two rounded edges, not a rounded width. With a base width
        // of 6, one unit starting at x = 3 runs from pixel 5 to 6 and is 1 wide, while 1.5 rounded
        // by itself would give 2.
        EXPECT_EQ(pixels.left() + pixels.width(), mapX(units.left() + units.width()));
        EXPECT_EQ(pixels.top() + pixels.height(), mapY(units.top() + units.height()));
    }
    EXPECT_EQ(small.MapDialogRect(QRect(0, 0, 4, 8)).size(), base);
}

TEST(DialogTemplateTest, BuildsTheControlsByIdInTheSubstitutedFont) {
    CDialogTemplate form(120, 60, "MS Sans Serif", 8,
                         {{1, Kind::DefPushButton, "OK", 10, 40, 40, 14},
                          {1001, Kind::Text, "Name:", 10, 10, 30, 8},
                          {1002, Kind::Edit, "", 45, 8, 60, 12}},
                         true, "Voter");
    QDialog dialog;
    form.Build(&dialog);
    EXPECT_EQ(dialog.size(), form.MapDialogRect(QRect(0, 0, 120, 60)).size());
    EXPECT_EQ(dialog.windowTitle(), "Voter");
    // QFontInfo tells the font that was really resolved; dialog.font() by itself would still give
    // the name that was asked for.
    EXPECT_EQ(QFontInfo(dialog.font()).family(), "Liberation Sans");

    auto* ok = qobject_cast<QPushButton*>(GetDlgItem(&dialog, 1));
    // The cast also yields null for a control of another class, so this covers both id and type
    // before the pointer is used.
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), form.MapDialogRect(QRect(10, 40, 40, 14)));
    auto* label = qobject_cast<QLabel*>(GetDlgItem(&dialog, 1001));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Name:");
    EXPECT_NE(GetDlgItem(&dialog, 1002), nullptr);
    EXPECT_EQ(GetDlgItem(&dialog, 9999), nullptr);
}



// A dialog without a caption stands out from what it covers by a frame on
// all four sides, as a modal frame does.
TEST(DialogTemplateTest, ACaptionlessDialogIsFramedOnEverySide) {
    // The last argument turns the caption off; the template has no controls, so nothing covers the
    // sampled points.
    CDialogTemplate box(186, 38, "MS Sans Serif", 8, {}, false);
    QDialog dialog;
    box.Build(&dialog);
    const QImage picture = dialog.grab().toImage();
    const QColor inside = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const QPoint edges[] = {{picture.width() / 2, 0},
                            {picture.width() / 2, picture.height() - 1},
                            {0, picture.height() / 2},
                            {picture.width() - 1, picture.height() / 2}};
    for (const QPoint& edge : edges) {
        // Packs the point into one number for the failure message: x = 299, y = 40 reads 299040.
        SCOPED_TRACE(edge.x() * 1000 + edge.y());
        // Clearly darker than the dialog's face.
        EXPECT_LT(picture.pixelColor(edge).lightness(), inside.lightness() - 60);
    }
}

}  // namespace
