#include "platform/qt/ShowWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// A display server exposes a mapped window within milliseconds, and a window
// manager maps it within a second or two even on a busy machine; a screen
// that never does (switched off, locked) must not hold the program up.
constexpr int kExposeBoundMs = 5000;

void WaitUntilExposed(QWidget& window) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QWindow* handle = window.windowHandle();
        if (!handle || handle->isExposed() || clock.elapsed() >= kExposeBoundMs)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
}

}  // namespace

void ShowOverWholeScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        window.setGeometry(screen->geometry());
    window.showMaximized();
}

void ShowPaintedNow(QWidget& window) {
    window.show();
    WaitUntilExposed(window);
    window.repaint();
    // The drawing reaches the server before the caller goes on.
    QGuiApplication::sync();
}
