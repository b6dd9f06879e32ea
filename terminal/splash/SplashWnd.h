#pragma once
// The splash window: a picture in a small borderless window centred on the
// screen while a program starts. It goes after its delay (3 seconds), at the
// first key or mouse-button press anywhere in the application, or when the
// program hides it. There is at most one splash window at a time, and it is
// shown once per start.
//
// The picture is the program's splash bitmap (520 x 316 pixels), made at build
// time and linked into this library. A program or a test may name another
// source of the picture; a picture that cannot be loaded means no splash, and
// start-up goes on without one.
//
// The application offers every event it receives to PreTranslateAppMessage
// (an event filter on the application object) before handling it: a press
// hides the splash and is not consumed, so it still reaches the window under
// it. A press on the splash itself reaches the splash's window first: the
// splash hands it, and the rest of that touch, to the window now under the
// finger, so the touch is not lost with the splash.

#include <QImage>
#include <QWidget>
#include <functional>

class QEvent;
class QMouseEvent;
class QTimerEvent;

class CSplashWnd : public QWidget {
public:
    // The delay at construction.
    static constexpr int kDefaultDelayMs = 3000;

    // Class-wide operations.
    static void EnableSplashScreen(bool enable);
    // Creates and shows the splash window when enabled and none exists, and
    // returns once it is painted on the screen: the start-up work that follows
    // keeps the event loop from painting it. The parent (or null) only owns
    // the window: the splash is centred on it, or on the screen when there is
    // none.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    // Hides the splash for a key or mouse-button press. Never consumes the
    // event: returns false.
    static bool PreTranslateAppMessage(const QEvent* event);
    // Removes the splash window, when there is one, and repaints the
    // application's other visible windows.
    static void HideSplashScreen();
    // The one splash window, or null.
    static CSplashWnd* Current() { return s_splash; }

    // Where the picture comes from: by default the bitmap linked into this
    // library. A loader returning a null image means no picture. An empty
    // function restores the default.
    using PictureLoader = std::function<QImage()>;
    static void SetPictureLoader(PictureLoader loader);
    // The delay of the next splash window in milliseconds; 0 means no timer.
    // Programs keep the default; tests shorten it.
    static void SetDelay(int milliseconds);

    ~CSplashWnd() override;

    const QImage& Picture() const { return m_picture; }
    int Delay() const { return m_delayMs; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSplashWnd();
    // Loads the picture and creates the window, not yet shown; false when
    // there is no picture.
    bool Create(QWidget* parent);
    // Centres the window and starts the timer (when the delay is not 0).
    void OnCreate(QWidget* parent);
    // Hides the splash and delivers the event to the window under its point.
    void PassToWindowBelow(QMouseEvent* event);

    QImage m_picture;
    int m_delayMs;
    int m_timerId = 0;

    static bool s_enabled;
    static int s_delayMs;
    static CSplashWnd* s_splash;
};
