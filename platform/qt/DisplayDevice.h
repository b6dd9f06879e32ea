#pragma once
// The "DISPLAY" device the rich text is measured against: a fixed simulated
// display of 96 pixels per inch, so measured heights and line breaks do not
// depend on the screen the program happens to run on.

#include <QImage>

struct DisplayMetrics {
    int logPixelsX = 96;   // pixels per logical inch
    int logPixelsY = 96;
    int horzRes = 1920;    // width in pixels
    int vertRes = 1440;    // height in pixels
    int horzSize = 508;    // width in millimetres (1920 px at 96 per inch)
    int vertSize = 381;    // height in millimetres
};

class CDisplayDevice {
public:
    CDisplayDevice();

    const DisplayMetrics& Metrics() const { return m_metrics; }

    // A paint device with the display's resolution, for laying out text and
    // resolving fonts exactly as they will be measured.
    QPaintDevice* PaintDevice() { return &m_device; }

private:
    DisplayMetrics m_metrics;
    QImage m_device;
};
