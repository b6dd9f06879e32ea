// The recording paint device: the picture it paints is the widget's own,
// and every run of text comes with its size as drawn, its widget and
// element, and whether it was squeezed or clipped.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/qt/DrawnElementScope.h"
#include "platform/qt/TextRecordingDevice.h"
#include "platform/qt/TextSliceScope.h"

namespace {

// Gives the first text that contains the wanted piece, or null. The pointer leads into the
// device's own list, so it must not outlive the device.
const CDrawnText* Find(const CTextRecordingDevice& device, const QString& text) {
    for (const CDrawnText& drawn : device.Texts()) {
        if (drawn.text.contains(text))
            return &drawn;
    }
    return nullptr;
}

// Draws what a test asks for in its paint event, inside an element scope.
class Canvas : public QWidget {
public:
    // Must be set before the canvas is rendered, since calling an empty std::function throws.
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Declared after the painter so that it is destroyed first, while the painter is still
        // alive. Its box is in widget coordinates.
        const CDrawnElementScope element(painter, "text", QRect(10, 10, 100, 40));
        paint(painter);
    }
};

QFont PixelFont(int pixels) {
    QFont font(QStringLiteral("Liberation Sans"));
    // Pixel sizes make the expected points exact at 96 dots per inch: 24 pixels are 24 * 72 / 96 =
    // 18 points, and 20 pixels are 15.
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

TEST(TextRecordingDevice, PaintsWhatTheWidgetShowsAndNotesItsTexts) {
    QWidget window;
    window.resize(300, 120);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Precinct"), &window);
    label->setFont(PixelFont(24));
    label->setProperty("dialogControlId", 1018);
    layout->addWidget(label);
    layout->addWidget(new QPushButton(QStringLiteral("Start"), &window));
    window.show();

    CTextRecordingDevice device(QSize(400, 200));
    window.render(&device, QPoint(50, 40));

    // The window was drawn at (50, 40), so that part is cut out. The grab is converted because
    // images of different formats compare unequal.
    EXPECT_EQ(device.Image().copy(50, 40, 300, 120), window.grab().toImage().convertToFormat(QImage::Format_RGB32));
    const CDrawnText* precinct = Find(device, QStringLiteral("Precinct"));
    ASSERT_NE(precinct, nullptr);
    EXPECT_NEAR(precinct->points, 18.0, 0.01);
    EXPECT_FALSE(precinct->squeezed);
    EXPECT_FALSE(precinct->clipped);
    EXPECT_EQ(precinct->widget, QStringLiteral("QLabel"));
    EXPECT_EQ(precinct->controlId, 1018);
    // A plain label opens no element scope, so its text belongs to the widget alone.
    EXPECT_TRUE(precinct->elements.empty());
    // Where the widget stands on the device.
    EXPECT_TRUE(QRectF(label->geometry().translated(50, 40)).contains(precinct->ink));
    ASSERT_NE(Find(device, QStringLiteral("Start")), nullptr);
    EXPECT_EQ(Find(device, QStringLiteral("Start"))->widget, QStringLiteral("QPushButton"));
}

// An edit box shows a text longer than itself scrolled, as a list shows its
// rows: the cut edge is the box's own, not a text drawn where it cannot fit.
TEST(TextRecordingDevice, AnEditsTextScrollsWithinItsBox) {
    QWidget window;
    window.resize(200, 60);
    auto* edit = new QLineEdit(QStringLiteral("/a/folder/with/a/long/name/OrvelPassletData.txt"), &window);
    // The box is 120 pixels wide, far too narrow for the path, so the text is sure to be cut.
    edit->setGeometry(10, 10, 120, 30);
    window.show();

    CTextRecordingDevice device(QSize(200, 60));
    window.render(&device);
    const CDrawnText* path = Find(device, QStringLiteral("folder"));
    ASSERT_NE(path, nullptr);
    // Both flags are set: clipped says that part of the text is hidden, scrolls says that the edit
    // box is the cause.
    EXPECT_TRUE(path->clipped);
    EXPECT_TRUE(path->scrolls);
}

// A text the clip hides wholly is cut off as surely as one it cuts in part.
// Only a piece of a longer text, shown through a slice of it, leaves lines
// out of sight on purpose: they show in another piece.
TEST(TextRecordingDevice, NotesATextTheClipHidesWhollyAsCutOff) {
    {
        SCOPED_TRACE("the second line of a one-line label whose text wraps");
        QWidget window;
        window.resize(300, 80);
        auto* label = new QLabel(QStringLiteral("Insert the card into the reader"), &window);
        label->setFont(PixelFont(20));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The label is one line high while the text wraps into two, so the second line falls
        // wholly below it.
        label->setGeometry(10, 10, 200, QFontMetrics(label->font()).height());
        window.show();
        CTextRecordingDevice device(QSize(300, 80));
        device.Render(window);
        // Each wrapped line is recorded as a text of its own.
        ASSERT_EQ(device.Texts().size(), 2u);
        EXPECT_FALSE(device.Texts()[0].clipped);
        const CDrawnText& lost = device.Texts()[1];
        EXPECT_TRUE(lost.clipped);
        EXPECT_EQ(lost.widget, QStringLiteral("QLabel"));
        // The ink is where the line would have been drawn, not an empty box, so even a wholly
        // hidden text can be located.
        EXPECT_GE(lost.ink.top(), label->geometry().bottom());
    }
    {
        SCOPED_TRACE("a caption pushed out of its button");
        Canvas canvas;
        canvas.resize(200, 80);
        canvas.paint = [](QPainter& p) {
            const QRect button(20, 10, 100, 30);
            const CDrawnElementScope element(p, "button", button);
            // The clip ends at y = 39, while 20-pixel letters on a baseline at 70 start well below
            // that.
            p.setClipRect(button);
            p.setFont(PixelFont(20));
            p.drawText(QPointF(30, 70), QStringLiteral("Record"));
        };
        CTextRecordingDevice device(QSize(200, 80));
        canvas.render(&device);
        ASSERT_EQ(device.Texts().size(), 1u);
        EXPECT_TRUE(device.Texts()[0].clipped);
        // The scopes nest, the canvas's own "text" outside and "button" inside, so the innermost
        // one is last.
        EXPECT_EQ(device.Texts()[0].elements.back().kind, QStringLiteral("button"));
    }
    {
        SCOPED_TRACE("a slice of a longer text");
        Canvas canvas;
        canvas.resize(200, 80);
        canvas.paint = [](QPainter& p) {
            const CTextSliceScope slice(p);
            // The slice shows y = 0 to 29. A baseline at 24 lies inside it, one at 72 puts the
            // letters wholly below, and one at 40 lets the edge cut through them.
            p.setClipRect(QRect(0, 0, 200, 30));
            p.setFont(PixelFont(24));
            p.drawText(QPointF(20, 24), QStringLiteral("Shown"));
            p.drawText(QPointF(20, 72), QStringLiteral("Elsewhere"));
            // A line the slice's edge cuts through shows in no piece whole.
            p.drawText(QPointF(20, 40), QStringLiteral("Halved"));
        };
        CTextRecordingDevice device(QSize(300, 100));
        canvas.render(&device);
        // "Elsewhere" is not recorded at all; without the slice scope it would be noted as
        // clipped, like the caption above.
        ASSERT_EQ(device.Texts().size(), 2u);
        EXPECT_EQ(device.Texts()[0].text, QStringLiteral("Shown"));
        EXPECT_FALSE(device.Texts()[0].clipped);
        EXPECT_EQ(device.Texts()[1].text, QStringLiteral("Halved"));
        EXPECT_TRUE(device.Texts()[1].clipped);
    }
}

TEST(TextRecordingDevice, TellsSqueezedClippedAndScaledTextWithItsElement) {
    struct Case {
        const char* name;
        std::function<void(QPainter&)> paint;
        // The size expected on the device, after scaling. The two flags after it are independent
        // of each other.
        double points;
        bool squeezed, clipped;
    };
    const Case cases[] = {
        {"plain", [](QPainter& p) { p.setFont(PixelFont(20)); p.drawText(QPointF(20, 40), QStringLiteral("Text")); }, 15, false, false},
        {"enlarged evenly", [](QPainter& p) {
             // 16 pixels enlarged 1.5 times are 24 pixels, or 18 points; even scaling changes the
             // size but is no squeeze.
             p.scale(1.5, 1.5);
             p.setFont(PixelFont(16));
             p.drawText(QPointF(20, 30), QStringLiteral("Text"));
         }, 18, false, false},
        {"squeezed into less height", [](QPainter& p) {
             // The height shrinks to 19.2 pixels but the points stay at 18: the loss is told by
             // the squeezed flag, not by a smaller size.
             p.scale(1.0, 0.8);
             p.setFont(PixelFont(24));
             p.drawText(QPointF(20, 50), QStringLiteral("Text"));
         }, 18, true, false},
        {"less than a pixel short", [](QPainter& p) {
             // 24 * 0.97 = 23.28, which is 0.72 pixels short and so still counts as unsqueezed.
             p.scale(1.0, 0.97);
             p.setFont(PixelFont(24));
             p.drawText(QPointF(20, 50), QStringLiteral("Text"));
         }, 18, false, false},
        {"stretched font", [](QPainter& p) {
             // A condensed font is narrowed by itself, without any painter scaling, and must count
             // as squeezed as well.
             QFont font = PixelFont(24);
             font.setStretch(QFont::Condensed);
             p.setFont(font);
             p.drawText(QPointF(20, 40), QStringLiteral("Text"));
         }, 18, true, false},
        {"cut by the clip", [](QPainter& p) {
             p.setClipRect(QRect(0, 0, 200, 30));
             p.setFont(PixelFont(24));
             p.drawText(QPointF(20, 40), QStringLiteral("Text"));
         }, 18, false, true},
        {"beyond the widget", [](QPainter& p) {
             // The text starts 30 pixels before the widget's right edge. The device is wider than
             // the widget, so the widget's edge does the cutting, not the device's.
             p.setFont(PixelFont(24));
             p.drawText(QPointF(170, 40), QStringLiteral("Text"));
         }, 18, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.resize(200, 80);
        canvas.paint = c.paint;
        CTextRecordingDevice device(QSize(300, 100));
        canvas.render(&device, QPoint(30, 10));
        ASSERT_EQ(device.Texts().size(), 1u);
        const CDrawnText& text = device.Texts().front();
        EXPECT_EQ(text.text, QStringLiteral("Text"));
        EXPECT_NEAR(text.points, c.points, 0.01);
        EXPECT_EQ(text.squeezed, c.squeezed);
        EXPECT_EQ(text.clipped, c.clipped);
        ASSERT_EQ(text.elements.size(), 1u);
        EXPECT_EQ(text.elements[0].kind, QStringLiteral("text"));
        // The canvas's box at (10, 10) moved by the render offset (30, 10); its size is unchanged.
        EXPECT_EQ(text.elements[0].box, QRect(40, 20, 100, 40));
    }
}
