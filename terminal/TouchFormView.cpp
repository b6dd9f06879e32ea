#include "terminal/TouchFormView.h"

#include <QPaintEvent>
#include <QPainter>

#include "ballot/ElementRect.h"

void CTouchFormView::InvalidateRect(const QRect& area, bool /*erase*/) { update(area); }

// A widget keeps the pointer from press to release by itself: a button held
// down gets its release wherever it happens.
void CTouchFormView::SetCapture() {}

void CTouchFormView::ReleaseCapture() {}

QRect CTouchFormView::ControlRect(int id) const {
    QWidget* control = Control(id);
    return control ? control->geometry() : QRect();
}

void CTouchFormView::paintEvent(QPaintEvent* event) {
    CFormView::paintEvent(event);
    QPainter painter(this);
    OnDraw(painter, RECT::FromQRect(event->rect()));
}
