#pragma once
// The paint engine of CTextRecordingDevice: every call is painted through a
// painter on the device's image with the same state (so the picture is what
// the screen shows), and every run of text is noted with its measures.

#include <QPaintEngine>
#include <QPainter>
#include <vector>

#include "platform/qt/TextRecordingDevice.h"

class QLabel;

class CTextRecordingEngine : public QPaintEngine {
public:
    explicit CTextRecordingEngine(CTextRecordingDevice& device);

    bool begin(QPaintDevice* device) override;
    bool end() override;
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override;

    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawPath(const QPainterPath& path) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& origin, const QTextItem& item) override;

    // The display elements being drawn (CDrawnElementScope).
    void PushElement(const CDrawnElement& element) { m_elements.push_back(element); }
    void PopElement() {
        if (!m_elements.empty())
            m_elements.pop_back();
    }

    // A piece of a longer text is being shown (CTextSliceScope).
    void BeginSlice() { ++m_slices; }
    void EndSlice() {
        if (m_slices > 0)
            --m_slices;
    }

    // Notes as cut off each line of the label's text that its box leaves
    // out wholly and that is not among the texts noted from paintedFrom on
    // (its painting's); the label stands at position.
    void NoteLinesLeftOut(const QLabel& label, QPoint position, std::size_t paintedFrom);

private:
    void Record(const QPointF& origin, const QTextItem& item);
    // The area painting may reach, in device pixels.
    QPainterPath ClipInEffect() const;

    CTextRecordingDevice& m_device;
    QPainter m_painter;
    std::vector<CDrawnElement> m_elements;
    int m_slices = 0;
};
