#pragma once
// A widget that takes the touch screen's left-button messages: one
// OnLButtonDown for every touch and one OnLButtonUp for every release, at the
// point in the widget's own coordinates. Every touch surface of the programs
// (screens, dialogs and keyboards that draw their own buttons and keys) is
// made on it, so all of them follow one rule.
//
// The rule: a touch that follows the one before at the same place within the
// double-click interval reaches the widget as a double-click in place of its
// press. That double-click is the touch's press and goes to OnLButtonDown
// once. The base class's double-click handler is never called as well: the
// widget default passes a double-click on to the press handler, which would
// act a second time for one touch (a letter typed twice, a vote box marked
// and taken back in one touch).
//
// A touch taken here goes no further: the events are accepted, so a parent
// never sees them.

#include <QMouseEvent>
#include <QPoint>

template <class Base>
class CTouchSurface : public Base {
public:
    using Base::Base;

    // A touch at point, and its release (which may be anywhere).
    virtual void OnLButtonDown(QPoint point) = 0;
    virtual void OnLButtonUp(QPoint point) = 0;

protected:
    void mousePressEvent(QMouseEvent* event) final { TouchDown(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) final { TouchDown(event); }
    void mouseReleaseEvent(QMouseEvent* event) final {
        event->accept();
        if (event->button() == Qt::LeftButton)
            OnLButtonUp(event->position().toPoint());
    }

private:
    void TouchDown(QMouseEvent* event) {
        event->accept();
        if (event->button() == Qt::LeftButton)
            OnLButtonDown(event->position().toPoint());
    }
};
