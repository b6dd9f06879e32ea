#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "terminal/splash/SplashWnd.h"
#include "TestSupport.h"
#include "TouchInput.h"

namespace {

// Runs the event loop until done() holds or the time is up.
template <typename Done>
bool WaitFor(Done done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

// Deletes windows whose deletion was deferred to the event loop.
void RunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SplashWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSplashWnd::SetPictureLoader({});
        CSplashWnd::SetDelay(CSplashWnd::kDefaultDelayMs);
        CSplashWnd::EnableSplashScreen(true);
    }
    void TearDown() override {
        CSplashWnd::HideSplashScreen();
        RunDeferredDeletes();
        CSplashWnd::SetPictureLoader({});
        CSplashWnd::SetDelay(CSplashWnd::kDefaultDelayMs);
        CSplashWnd::EnableSplashScreen(false);
    }
};

// A widget that counts the presses it receives.
class PressTarget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Offers every event to the splash first, as the programs do, without consuming it.
class SplashFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        CSplashWnd::PreTranslateAppMessage(event);
        return false;
    }
};

}  // namespace

TEST_F(SplashWndTest, ShowsTheLinkedPictureCentredOnceAndSavesIt) {
    CSplashWnd::ShowSplashScreen(nullptr);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(520, 316));
    EXPECT_EQ(splash->Delay(), 3000);
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(splash->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(splash->geometry().center().y() - screen.center().y()), 1);
    // A second request while one is shown does nothing.
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), splash);
    EXPECT_TRUE(splash->grab().save(QString::fromStdString(testsupport::ArtifactPath("splash.png").string())));
}

TEST_F(SplashWndTest, NoSplashWhenDisabledOrWithoutPicture) {
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::SetPictureLoader([] { return QImage(); });
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashWndTest, GoesAfterItsDelayWithoutAnyInput) {
    CSplashWnd::SetDelay(20);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QPointer<CSplashWnd> splash = CSplashWnd::Current();
    EXPECT_TRUE(WaitFor([] { return CSplashWnd::Current() == nullptr; }, 5000));
    RunDeferredDeletes();
    EXPECT_TRUE(splash.isNull());
}

TEST_F(SplashWndTest, APressHidesItAndStillReachesTheWindowBelow) {
    SplashFilter filter;
    qApp->installEventFilter(&filter);
    PressTarget view;
    view.resize(200, 100);
    view.show();
    for (bool key : {false, true}) {
        CSplashWnd::ShowSplashScreen(nullptr);
        ASSERT_NE(CSplashWnd::Current(), nullptr);
        if (key) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QApplication::sendEvent(&view, &press);
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &press);
        }
        EXPECT_EQ(CSplashWnd::Current(), nullptr) << (key ? "key" : "mouse");
        RunDeferredDeletes();
    }
    EXPECT_EQ(view.presses, 1);
    qApp->removeEventFilter(&filter);
}

// A touch on the splash itself goes in through the window system, so it meets
// the splash window first: the splash goes, and the whole touch (press and
// release) reaches the screen below, here a button under the splash's centre.
TEST_F(SplashWndTest, ATouchOnTheSplashReachesTheScreenBelow) {
    SplashFilter filter;
    qApp->installEventFilter(&filter);
    QWidget screen;
    screen.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    screen.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QPushButton button(QStringLiteral("Start"), &screen);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    screen.show();

    CSplashWnd::ShowSplashScreen(nullptr);
    QPointer<CSplashWnd> splash = CSplashWnd::Current();
    ASSERT_FALSE(splash.isNull());
    const QPoint touched = splash->mapToGlobal(splash->rect().center());
    button.setGeometry(QRect(screen.mapFromGlobal(touched) - QPoint(40, 20), QSize(80, 40)));

    testsupport::PressAt(*splash, splash->rect().center());
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(button.isDown());
    // The display server sends the release to the window now under the finger.
    testsupport::ReleaseAt(screen, screen.mapFromGlobal(touched));
    EXPECT_EQ(clicks, 1);
    qApp->removeEventFilter(&filter);
}
