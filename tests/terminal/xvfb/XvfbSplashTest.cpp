// The splash window of castwell on an X server of its own, with and without
// a window manager. Castwell shows the splash and goes on starting, and its
// start-up work and a wait for a card keep its event loop from painting: the
// splash must be on the screen with its picture and words all the same, at a
// normal start and at a start that finds a voter's card left in the reader
// (a restart while a voter had the card in), while the ejected card waits in
// the reader's mouth to be taken. Screenshots go to
// build/artifacts/xvfb/splash-<start>-<manager>/.
//
// A window manager maps a new window when it gets to it: here it is held
// busy until a moment after the splash window is made, so that the
// terminal has reached its work before the splash is mapped, as on a loaded
// machine, whatever the speed of this one.

#include <QImage>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

#include "Kiosk.h"

using xvfbtest::Kiosk;
using xvfbtest::XvfbSession;
using WindowManager = XvfbSession::WindowManager;

namespace {

class XvfbSplashTest : public ::testing::TestWithParam<WindowManager> {};

constexpr int kManagerBusyMs = 150;

// Starts castwell with its splash while the window manager is busy.
void StartWithBusyWindowManager(Kiosk& kiosk) {
    XvfbSession& x = kiosk.Screen();
    x.HoldWindowManager();
    kiosk.StartCastwell(Kiosk::Splash::Shown);
    const QSize splash = Kiosk::SplashPicture().size();
    kiosk.WaitFor("the splash window made", 20000, [&] {
        for (const auto& window : x.TopLevelWindows()) {
            if (window.geometry.size() == splash)
                return true;
        }
        return false;
    });
    QThread::msleep(kManagerBusyMs);
    x.ReleaseWindowManager();
}

bool IsBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

// The splash on the screen, centred, shows its picture, words and all.
void ExpectSplash(const QImage& screen, const QRect& place, const std::string& when) {
    ASSERT_FALSE(place.isEmpty()) << "no splash " << when;
    EXPECT_LE(std::abs(place.left() - (XvfbSession::kWidth - place.width()) / 2), 1) << "not centred " << when;
    EXPECT_LE(std::abs(place.top() - (XvfbSession::kHeight - place.height()) / 2), 1) << "not centred " << when;
    const QImage shown = screen.copy(place);
    EXPECT_FALSE(IsBlank(shown)) << "the splash is a blank box " << when;
    EXPECT_TRUE(shown == Kiosk::SplashPicture()) << "the splash does not show its picture and words " << when;
}

}  // namespace

// The terminal, closed, reads the card left in the reader, ejects it and
// waits until it is taken; the event loop waits with it.
TEST_P(XvfbSplashTest, TheSplashShowsItsWordsWhileACardLeftInTheReaderWaitsToBeTaken) {
    Kiosk kiosk("splash-card-left", GetParam());
    kiosk.Prepare();
    kiosk.Card("insert 2 voter");
    StartWithBusyWindowManager(kiosk);
    ASSERT_TRUE(kiosk.WaitFor("the voter's card ejected", 20000, [&] { return !kiosk.CardInReader(); }));
    const QImage screen = kiosk.Settled();
    kiosk.Shot("01-card-waits-to-be-taken", screen);
    ExpectSplash(screen, kiosk.SplashPlace(), "while the ejected card waits to be taken");

    // The card taken, the terminal goes on and the splash goes.
    kiosk.Card("remove");
    EXPECT_TRUE(kiosk.WaitFor("the splash gone", 20000, [&] { return kiosk.SplashPlace().isEmpty(); }));
    kiosk.Shot("02-closed", kiosk.Settled());
}

TEST_P(XvfbSplashTest, TheSplashShowsItsWordsAtANormalStart) {
    Kiosk kiosk("splash-start", GetParam());
    kiosk.Prepare();
    StartWithBusyWindowManager(kiosk);
    QImage screen;
    QRect place;
    kiosk.WaitFor("the splash's picture on the screen", 20000, [&] {
        screen = kiosk.Screen().Grab();
        place = kiosk.SplashPlace();
        return !place.isEmpty() && screen.copy(place) == Kiosk::SplashPicture();
    });
    kiosk.Shot("01-start", screen);
    ExpectSplash(screen, place, "at a normal start");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, XvfbSplashTest,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         [](const auto& info) { return std::string(XvfbSession::NameOf(info.param)); });
