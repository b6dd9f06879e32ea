/*
 * Names the element being drawn by pushing it on the painter's recording engine, and pops it when
 * the scope ends.
 */
#include "platform/qt/DrawnElementScope.h"

#include <QPainter>

#include "platform/qt/TextRecordingEngine.h"

CDrawnElementScope::CDrawnElementScope(QPainter& painter, const char* kind, const QRect& box) {
    if (!painter.isActive())
        return;
    // Any other engine casts to null, so nothing is popped later.
    m_engine = dynamic_cast<CTextRecordingEngine*>(painter.paintEngine());
    if (m_engine)
        m_engine->PushElement({QString::fromLatin1(kind), painter.deviceTransform().mapRect(box)});
}

CDrawnElementScope::~CDrawnElementScope() {
    if (m_engine)
        m_engine->PopElement();
}
