#include "platform/qt/DisplayDevice.h"

CDisplayDevice::CDisplayDevice() : m_device(1, 1, QImage::Format_ARGB32_Premultiplied) {
    // Qt keeps resolution in dots per metre and rounds it back to dots per inch.
    m_device.setDotsPerMeterX(qRound(m_metrics.logPixelsX / 0.0254));
    m_device.setDotsPerMeterY(qRound(m_metrics.logPixelsY / 0.0254));
}
