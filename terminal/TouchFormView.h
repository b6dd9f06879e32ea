#pragma once
// A terminal screen drawn from display elements (buttons and texts of the
// ballot presentation) over the controls of its form: it gives the elements
// the window they need, and turns paint events into OnDraw and touches into
// the two touch handlers (one of each per touch, CTouchSurface), which the
// screen implements and in which it catches its own failures.

#include <QPoint>

#include "ballot/BallotWindow.h"
#include "platform/qt/TouchSurface.h"
#include "terminal/FormView.h"

class QPainter;
struct RECT;

class CTouchFormView : public CTouchSurface<CFormView>, public CBallotWindow {
public:
    using CTouchSurface::CTouchSurface;

    // The window for the elements.
    void InvalidateRect(const QRect& rect, bool erase) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    QRect GetClientRect() const override { return rect(); }

    // The rectangle of a control of the form in client coordinates (empty
    // when the form has no such control).
    QRect ControlRect(int id) const;

    virtual void OnDraw(QPainter& painter, const RECT& update) = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
