#pragma once
// A paint device for pictures that must say what text they show. It paints
// into an image exactly as the screen would, and notes every run of text that
// reaches it: the text, where its ink landed, its size as drawn, whether it
// was drawn squeezed and whether the clip in effect cut any of its ink off.
// Each run also names the widget whose painting drew it and the display
// elements being drawn at the time (see CDrawnElementScope).
//
// Measures are device pixels, the screen's 96 per inch:
// - points as drawn: the font's pixel size times the painter's scale along
//   the line of text, times 72 / 96 (a text scaled unevenly is squeezed);
// - squeezed: the painter scales the text unevenly, so that its line is
//   drawn more than a pixel shorter or narrower than its own shape (a
//   metafile played into whole pixels may lose up to one), or the font is
//   stretched;
// - clipped: part of the text's ink lies outside the device or outside the
//   clip in effect (the painter's clip within the system clip that a window
//   system gives each widget). A run the clip hides wholly (the second line
//   of a one-line label, a caption pushed out of its button) is cut off as
//   well, unless it is a line of a text shown a slice at a time
//   (CTextSliceScope), which another slice shows. A label draws no line
//   that falls wholly outside its box (Qt's text layout leaves it out before
//   any paint engine sees it), so Render lays each label's text out again
//   and notes the lines it left out as cut off.
//
// Widgets draw into it with Render(widget, position).

#include <QImage>
#include <QPaintDevice>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class CTextRecordingEngine;
class QWidget;

// A display element being drawn: its kind and its box in device pixels.
struct CDrawnElement {
    QString kind;
    QRect box;
};

struct CDrawnText {
    QString text;
    QRectF ink;            // the glyphs' ink
    QRectF line;           // the run's advance, from the font's ascent to its descent
    double points = 0;
    bool squeezed = false;
    bool clipped = false;
    QRectF cut;            // when clipped, the box of the ink the clip hides
    QString widget;        // class of the widget whose painting drew it; empty when none
    int controlId = -1;    // that widget's control id in its form, or -1
    bool scrolls = false;  // a row of a list, which scrolls rows in and out of sight
    std::vector<CDrawnElement> elements;  // the display elements drawing it, outermost first
};

class CTextRecordingDevice : public QPaintDevice {
public:
    // A device of size pixels, white.
    explicit CTextRecordingDevice(QSize size);
    ~CTextRecordingDevice() override;
    CTextRecordingDevice(const CTextRecordingDevice&) = delete;
    CTextRecordingDevice& operator=(const CTextRecordingDevice&) = delete;

    QPaintEngine* paintEngine() const override;

    // Paints widget and its children with its top-left corner at position,
    // as QWidget::render does, and notes the lines its labels leave out.
    void Render(QWidget& widget, QPoint position = {});

    // What has been painted so far.
    const QImage& Image() const { return m_image; }
    // The runs of text painted so far, in painting order.
    const std::vector<CDrawnText>& Texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class CTextRecordingEngine;

    QImage m_image;
    std::vector<CDrawnText> m_texts;
    std::unique_ptr<CTextRecordingEngine> m_engine;
};
