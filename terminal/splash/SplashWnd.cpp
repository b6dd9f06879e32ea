/*
 * Shows one splash picture at a time and takes it down on a timer tick, a key, a press or a touch.
 * ShowSplashScreen records the window in s_splash, and Create loads the picture, sizes the window
 * and centres it. HideSplashScreen clears the record at once but leaves the deletion to the event
 * loop. Mouse events that land on the splash are sent on to the window beneath it.
 */
#include "terminal/splash/SplashWnd.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

#include "platform/qt/ShowWindow.h"
#include "terminal/splash/SplashPicture.h"

bool CSplashWnd::s_enabled = false;
int CSplashWnd::s_delayMs = CSplashWnd::kDefaultDelayMs;
CSplashWnd* CSplashWnd::s_splash = nullptr;

namespace {

// A function-local static is built on first use, so it is ready even for a call made during static
// initialisation. While it is empty, Create uses the linked picture.
CSplashWnd::PictureLoader& Loader() {
    static CSplashWnd::PictureLoader loader;
    return loader;
}

QImage LinkedPicture() {
    return QImage::fromData(kSplashPicture, static_cast<int>(kSplashPictureSize), "BMP");
}

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable) {
    s_enabled = enable;
}

void CSplashWnd::SetPictureLoader(PictureLoader loader) {
    Loader() = std::move(loader);
}

void CSplashWnd::SetDelay(int milliseconds) {
    // A negative delay becomes 0, and with 0 OnCreate starts no timer: the splash then stays until
    // input or a direct call hides it.
    s_delayMs = milliseconds < 0 ? 0 : milliseconds;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent) {
    if (!s_enabled || s_splash)
        return;
    auto* splash = new CSplashWnd;
    s_splash = splash;
    if (splash->Create(parent))
        ShowPaintedNow(*splash);
    else
        delete splash;  // clears the record
}

// The delay is copied here, so a later SetDelay affects only splashes made after it.
CSplashWnd::CSplashWnd() : m_delayMs(s_delayMs) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CSplashWnd::~CSplashWnd() {
    // Deletion comes after the record was cleared, and by then s_splash may name a newer splash,
    // which must be kept.
    if (s_splash == this)
        s_splash = nullptr;
}

bool CSplashWnd::Create(QWidget* parent) {
    m_picture = Loader() ? Loader()() : LinkedPicture();
    if (m_picture.isNull())
        return false;
    // A borderless popup the size of the picture, owned by the parent's window.
    if (parent)
        setParent(parent->window());
    // Must follow setParent, which resets the window flags; set before it, they would be lost and
    // the splash would be a plain child widget.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_picture.size());
    OnCreate(parent);
    return true;
}

void CSplashWnd::OnCreate(QWidget* parent) {
    QRect area;
    if (parent)
        area = parent->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    // Needs the fixed size set in Create. For an 800x600 area at (0, 0), the centre is (399, 299),
    // so a 400x300 picture goes to (199, 149).
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    if (m_delayMs != 0)
        m_timerId = startTimer(m_delayMs);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

void CSplashWnd::timerEvent(QTimerEvent*) {
    HideSplashScreen();
}

void CSplashWnd::mousePressEvent(QMouseEvent* event) {
    PassToWindowBelow(event);
}

void CSplashWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    PassToWindowBelow(event);
}

void CSplashWnd::mouseMoveEvent(QMouseEvent* event) {
    PassToWindowBelow(event);
}

void CSplashWnd::mouseReleaseEvent(QMouseEvent* event) {
    PassToWindowBelow(event);
}

void CSplashWnd::PassToWindowBelow(QMouseEvent* event) {
    // Hidden before the lookup below, so that the lookup can find the window underneath. A splash
    // already off the record only passes the event on.
    if (s_splash == this)
        HideSplashScreen();
    event->accept();
    // The window's own input handling picks the widget under the point and
    // keeps the press's widget for the release, as for a touch made there.
    const QPointF global = event->globalPosition();
    QWidget* below = QApplication::topLevelAt(global.toPoint());
    QWindow* window = below && below != this ? below->windowHandle() : nullptr;
    if (!window)
        return;
    // The position is recomputed for the receiving window: global (500, 400) over a window at
    // (100, 50) becomes local (400, 350).
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent passed(event->type(), local, local, global, event->button(), event->buttons(), event->modifiers(),
                       event->pointingDevice());
    QCoreApplication::sendEvent(window, &passed);
}

bool CSplashWnd::PreTranslateAppMessage(const QEvent* event) {
    if (!s_splash || !event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::TouchBegin:
        HideSplashScreen();
        break;
    default:
        break;
    }
    // False in every case, so the key or press that hides the splash still reaches its target.
    return false;
}

void CSplashWnd::HideSplashScreen() {
    if (CSplashWnd* splash = s_splash) {
        // The window may be handling the very event that hides it: it goes at
        // once from the screen and the record, and the object when control is
        // back in the event loop.
        s_splash = nullptr;
        // A tick between now and the deletion would call HideSplashScreen again and could take
        // down a newer splash.
        if (splash->m_timerId)
            splash->killTimer(splash->m_timerId);
        splash->m_timerId = 0;
        splash->hide();
        splash->deleteLater();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !dynamic_cast<const CSplashWnd*>(window))
            window->update();
    }
}
