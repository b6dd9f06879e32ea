#include "terminal/TouchFormView.h"

#include <QMouseEvent>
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

void CTouchFormView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    CFormView::mousePressEvent(event);
}

void CTouchFormView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    CFormView::mouseDoubleClickEvent(event);
}

void CTouchFormView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    CFormView::mouseReleaseEvent(event);
}
