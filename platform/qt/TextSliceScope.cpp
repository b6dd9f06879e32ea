/*
 * Finds the recording engine behind an active painter and holds a slice open on it; the engine
 * must outlive the scope.
 */
#include "platform/qt/TextSliceScope.h"

#include <QPainter>

#include "platform/qt/TextRecordingEngine.h"

CTextSliceScope::CTextSliceScope(QPainter& painter) {
    if (!painter.isActive())
        return;
    m_engine = dynamic_cast<CTextRecordingEngine*>(painter.paintEngine());
    if (m_engine)
        m_engine->BeginSlice();
}

CTextSliceScope::~CTextSliceScope() {
    if (m_engine)
        m_engine->EndSlice();
}
