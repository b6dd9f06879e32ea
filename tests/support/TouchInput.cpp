#include "TouchInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

// Qt's own entry for window-system mouse input (exported by QtGui; QtTest
// declares it the same way).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace testsupport {
namespace {

// The simulated clock of every touch in the test program, in milliseconds.
int g_clock = 1000;

// A touch's press and release are this far apart.
constexpr int kHoldMs = 60;

int GapBefore(TouchPace pace) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return pace == TouchPace::Quick ? interval / 3 : interval * 4;
}

void Deliver(QWidget& widget, QPoint pos, QEvent::Type type) {
    QWidget* top = widget.window();
    QWindow* window = top->windowHandle();
    Q_ASSERT_X(window, "testsupport::Touch", "the widget must be shown");
    const QPoint local = widget.mapTo(top, pos);
    const QPoint global = widget.mapToGlobal(pos);
    const bool press = type == QEvent::MouseButtonPress;
    qt_handleMouseEvent(window, local, global, press ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, type,
                        Qt::NoModifier, g_clock);
    QCoreApplication::processEvents();
}

}  // namespace

void PressAt(QWidget& widget, QPoint pos, TouchPace pace) {
    g_clock += GapBefore(pace);
    Deliver(widget, pos, QEvent::MouseButtonPress);
}

void ReleaseAt(QWidget& widget, QPoint pos) {
    g_clock += kHoldMs;
    Deliver(widget, pos, QEvent::MouseButtonRelease);
}

void Touch(QWidget& widget, QPoint pos, TouchPace pace) {
    QPointer<QWidget> guard(&widget);
    PressAt(widget, pos, pace);
    if (guard)
        ReleaseAt(widget, pos);
}

void TouchTwiceQuickly(QWidget& widget, QPoint pos) {
    QPointer<QWidget> guard(&widget);
    Touch(widget, pos, TouchPace::Apart);
    if (guard)
        Touch(widget, pos, TouchPace::Quick);
}

}  // namespace testsupport
