#pragma once
// Touches delivered as a display server delivers them.
//
// A touch screen reaches the program as mouse presses and releases of the
// left button. The events go in through Qt's window-system interface, with
// timestamps of a simulated clock, so that Qt itself decides what is a
// double-click: a press that follows a release at the same place within the
// double-click interval reaches the widget as a double-click, whose default
// handler is the press handler, exactly as it does from an X server. A test that calls a view's handlers directly
// cannot see a fault in that path; these helpers can.
//
// The target widget must be shown (it needs a native window). The helpers
// block while a press or release opens a modal dialog, like real input does:
// answer the dialog from a QTimer::singleShot set up before the touch.

#include <QPoint>

class QWidget;

namespace testsupport {

enum class TouchPace {
    Apart,  // well apart from the touch before: a plain press and release
    Quick,  // soon after the touch before (a double letter, a changed mind)
};

// Presses and releases at `pos`, in the widget's own coordinates.
void Touch(QWidget& widget, QPoint pos, TouchPace pace = TouchPace::Apart);

// Two touches at `pos`, the second one quick: press, release, double-click,
// release.
void TouchTwiceQuickly(QWidget& widget, QPoint pos);

// The halves of a touch, for a press and a release at different places.
void PressAt(QWidget& widget, QPoint pos, TouchPace pace = TouchPace::Apart);
void ReleaseAt(QWidget& widget, QPoint pos);

}  // namespace testsupport
