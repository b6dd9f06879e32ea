#pragma once
// Tells a text-recording paint device (CTextRecordingDevice) which display
// element is being drawn, for as long as the scope lives: the runs of text
// painted meanwhile name the element's kind ("text", "button", "keyboard",
// ...) and its box. On any other device it does nothing.

#include <QRect>

class CTextRecordingEngine;
class QPainter;

class CDrawnElementScope {
public:
    // box in the painter's logical coordinates.
    CDrawnElementScope(QPainter& painter, const char* kind, const QRect& box);
    ~CDrawnElementScope();
    CDrawnElementScope(const CDrawnElementScope&) = delete;
    CDrawnElementScope& operator=(const CDrawnElementScope&) = delete;

private:
    CTextRecordingEngine* m_engine = nullptr;
};
