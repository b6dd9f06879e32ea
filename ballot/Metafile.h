#pragma once
// One rendered rich text: the drawing recorded once at formatting time and
// played back, stretched into the element's rectangle, at every paint.

#include <QPicture>
#include <QRect>

#include "platform/qt/DisplayDevice.h"

class QPainter;

class CMetafile {
public:
    // frame: the drawing's extent in hundredths of a millimetre, taken through
    // the metrics of the display it was recorded against.
    CMetafile(const QRect& frame, const DisplayMetrics& metrics) : m_frame(frame), m_metrics(metrics) {}

    QPicture& Picture() { return m_picture; }
    const QRect& Frame() const { return m_frame; }

    // Plays the drawing with its frame mapped onto target. An empty frame or
    // an empty target draws nothing.
    void Play(QPainter& painter, const QRect& target) const;

private:
    QPicture m_picture;
    QRect m_frame;
    DisplayMetrics m_metrics;
};
