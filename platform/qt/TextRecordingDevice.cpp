/*
 * Paints widgets into a white 96-per-inch image while an engine of its own notes the text drawn.
 * Render first lets the widget paint itself, then goes over its visible labels so that lines they
 * left out join the same list of texts.
 */
#include "platform/qt/TextRecordingDevice.h"

#include <QLabel>
#include <QWidget>

#include "platform/qt/TextRecordingEngine.h"

namespace {

constexpr int kDotsPerInch = 96;
// Dots per metre of a 96-per-inch image.
constexpr int kDotsPerMetre = 3780;

}  // namespace

CTextRecordingDevice::CTextRecordingDevice(QSize size) : m_image(size, QImage::Format_RGB32) {
    m_image.setDotsPerMeterX(kDotsPerMetre);
    // 96 dots per inch over 0.0254 m is 3779.5, rounded to 3780.
    m_image.setDotsPerMeterY(kDotsPerMetre);
    m_image.fill(Qt::white);
    m_engine = std::make_unique<CTextRecordingEngine>(*this);
}

CTextRecordingDevice::~CTextRecordingDevice() = default;

QPaintEngine* CTextRecordingDevice::paintEngine() const {
    return m_engine.get();
}

void CTextRecordingDevice::Render(QWidget& widget, QPoint position) {
    // An index, since painting appends to the vector and could invalidate an iterator; it limits
    // the label check to this call's texts.
    const std::size_t paintedFrom = m_texts.size();
    widget.render(this, position);
    for (const QLabel* label : widget.findChildren<const QLabel*>()) {
        // A dialog the widget owns is a window of its own, not painted here.
        if (label->window() == widget.window() && label->isVisibleTo(&widget))
            m_engine->NoteLinesLeftOut(*label, position + label->mapTo(&widget, QPoint(0, 0)), paintedFrom);
    }
}

int CTextRecordingDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: return m_image.width();
    case PdmHeight: return m_image.height();
    // Multiplied before dividing to stay in integers: 960 pixels give 960 * 254 / 960 = 254 mm.
    case PdmWidthMM: return m_image.width() * 254 / (kDotsPerInch * 10);
    case PdmHeightMM: return m_image.height() * 254 / (kDotsPerInch * 10);
    case PdmNumColors: return 0;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return kDotsPerInch;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
