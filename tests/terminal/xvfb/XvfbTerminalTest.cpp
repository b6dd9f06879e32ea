// The castwell program on an X server of its own (Xvfb, without a window
// manager as a kiosk's display often is, and with one, openbox, as a desktop
// machine set up as a terminal has), driven as a polling place drives it: cards
// go in and out of the reader simulator, and every touch goes through the X
// server. The administrator's PIN, loading the election and opening the
// polls, whose notices must each be seen on the screen while the terminal
// works; then a voter's Start, a ballot touch, a vote box touched twice
// quickly, a write-in with a double letter, Done and Record Vote, each of
// which must act exactly once. Screenshots of every step go to
// build/artifacts/xvfb/day-<manager>/.
//
// Where to touch comes from the same screens built in this test program at
// the kiosk's size; the program under test carries no test hook.

#include <QCoreApplication>
#include <string>
#include <vector>

#include "../TouchPoints.h"
#include "Kiosk.h"
#include "KioskPlaces.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/ui/MessageDlg.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/AdminView.h"
#include "terminal/BallotView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"
#include "terminal/pin/AdminPinDlg.h"

using namespace terminaltest;
using xvfbtest::Kiosk;
using xvfbtest::Places;
using xvfbtest::XvfbSession;

namespace {

class XvfbTerminalTest : public xvfbtest::KioskTest, public ::testing::WithParamInterface<XvfbSession::WindowManager> {};

}  // namespace

TEST_P(XvfbTerminalTest, APollingPlaceDayOnAnXServer) {
    const Places places = FindPlaces();
    if (HasFatalFailure())
        return;
    Kiosk kiosk("day", GetParam());
    kiosk.Start();
    const std::vector<QImage> notices(std::begin(places.notice), std::end(places.notice));
    auto anotherWindow = [&] { return !kiosk.Others().empty(); };
    auto noOtherWindow = [&] { return kiosk.Others().empty(); };

    // With or without a window manager the frame fills the screen.
    QImage screen = kiosk.FirstScreen();
    kiosk.Shot("01-closed", screen);
    for (const auto& window : kiosk.Screen().MappedWindows()) {
        if (window.name == "Castwell") {
            EXPECT_EQ(window.geometry, QRect(0, 0, XvfbSession::kWidth, XvfbSession::kHeight));
        }
    }

    // The administrator's card and PIN; the election is loaded from the
    // medium behind the notice "Creating election database".
    auto enterPin = [&](const std::string& shot) {
        kiosk.Card("insert 2 admin");
        ASSERT_TRUE(kiosk.WaitFor("the PIN dialog", 20000, anotherWindow));
        kiosk.Settled();
        for (QPoint key : places.pinKey)
            kiosk.Touch(key);
        kiosk.Shot(shot, kiosk.Settled());
        kiosk.Touch(places.pinOk);
    };
    enterPin("02-pin-typed");
    if (HasFatalFailure())
        return;
    auto creating = kiosk.WatchNotices(notices, {"03-notice-creating-database", "", ""}, "the election loaded",
                                       [](const Kiosk::Notices& n) { return n.everMapped && !n.mappedNow; });
    EXPECT_TRUE(creating.seen[0]) << "\"Creating election database\" was never seen on the screen";
    ASSERT_TRUE(kiosk.WaitFor("the administrator screen", 20000, noOtherWindow));
    screen = kiosk.Settled();
    kiosk.Shot("04-admin", screen);

    // Set For Election, then Exit Admin: the terminal waits for the card to
    // be taken, with "Please remove administrator card" on the screen.
    kiosk.Touch(places.setForElection);
    screen = kiosk.ChangedFrom(screen, "the election set for the election");
    kiosk.Shot("05-admin-set-for-election", screen);
    kiosk.Touch(places.exitAdmin);
    auto ejecting = kiosk.WatchNotices(notices, {"", "", "06-notice-remove-card"}, "the card ejected",
                                       [](const Kiosk::Notices& n) { return n.seen[2]; });
    EXPECT_TRUE(ejecting.seen[2]) << "\"Please remove administrator card\" was never seen on the screen";
    kiosk.Card("remove");
    ASSERT_TRUE(kiosk.WaitFor("the notice gone", 20000, noOtherWindow));

    // Again: the election counts, so loading it ("Loading election") opens
    // the polls and ejects the card at once.
    enterPin("07-pin-typed-again");
    if (HasFatalFailure())
        return;
    auto loading = kiosk.WatchNotices(notices, {"", "08-notice-loading-election", "09-notice-remove-card-again"},
                                      "the polls opened", [](const Kiosk::Notices& n) { return n.seen[2]; });
    EXPECT_TRUE(loading.seen[1]) << "\"Loading election\" was never seen on the screen";
    EXPECT_TRUE(loading.seen[2]) << "\"Please remove administrator card\" was never seen on the screen";
    kiosk.Card("remove");
    ASSERT_TRUE(kiosk.WaitFor("the notice gone", 20000, noOtherWindow));
    screen = kiosk.Settled();
    kiosk.Shot("10-polls-open", screen);

    // A voter: the card, Start, the ballot.
    kiosk.Card("insert 2 voter");
    screen = kiosk.ChangedFrom(screen, "the instruction screen");
    kiosk.Shot("11-instructions", screen);
    kiosk.Touch(places.start);
    screen = kiosk.ChangedFrom(screen, "the ballot");
    kiosk.Shot("12-ballot", screen);
    int page = 0;
    auto turnTo = [&](int target) {
        for (; page < target; ++page) {
            kiosk.Touch(places.next);
            screen = kiosk.ChangedFrom(screen, "the next page");
        }
    };

    // The mayor's first choice touched twice quickly: marked and taken back,
    // the contest's other choice free; then that one is marked.
    turnTo(places.mayorPage);
    const QImage unmarked = screen.copy(places.mayor[0]);
    kiosk.Touch(places.mayor[0].center());
    kiosk.Touch(places.mayor[0].center(), Kiosk::Pace::Quick);
    screen = kiosk.Settled();
    kiosk.Shot("13-ballot-touched-twice", screen);
    EXPECT_TRUE(screen.copy(places.mayor[0]) == unmarked) << "the choice touched twice quickly is marked";
    kiosk.Touch(places.mayor[1].center());
    screen = kiosk.ChangedFrom(screen, "the mayor's second choice marked");

    // A write-in with a double letter, typed at a voter's pace.
    turnTo(places.trusteePage);
    kiosk.Touch(places.writeIn);
    ASSERT_TRUE(kiosk.WaitFor("the write-in keyboard", 20000, anotherWindow));
    kiosk.Settled();
    kiosk.Touch(places.letterL);
    kiosk.Touch(places.letterE);
    kiosk.Touch(places.letterE, Kiosk::Pace::Quick);
    kiosk.Shot("14-write-in", kiosk.Settled());
    kiosk.Touch(places.writeInDone);
    ASSERT_TRUE(kiosk.WaitFor("the ballot again", 20000, noOtherWindow));
    screen = kiosk.Settled();
    kiosk.Shot("15-ballot-marked", screen);

    // Done on the last page, then Record Vote.
    turnTo(places.lastPage);
    kiosk.Touch(places.next);
    ASSERT_TRUE(kiosk.WaitFor("the record dialog", 20000, anotherWindow));
    kiosk.Shot("16-record", kiosk.Settled());
    kiosk.Touch(places.record);
    ASSERT_TRUE(kiosk.WaitFor("the exit screen", 20000, noOtherWindow));
    kiosk.Shot("17-exit", kiosk.Settled());
    kiosk.Card("remove");

    // One ballot in both copies of the results file: the mayor's second
    // choice and the write-in as typed.
    const std::string mainCopy = kiosk.Folder("main/Castwell");
    const std::string mediumCopy = kiosk.Folder("media");
    const std::vector<CBallotRecord> main = BallotsIn(mainCopy);
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(BallotsIn(mediumCopy).size(), 1u);
    EXPECT_EQ(BallotsIn(mediumCopy)[0], main[0]);
    CBallotRecord bits = main[0];
    EXPECT_FALSE(bits.NextVoteBit()) << "the mayor's first choice";
    EXPECT_TRUE(bits.NextVoteBit()) << "the mayor's second choice";
    ASSERT_EQ(main[0].writeIns.size(), 1u);
    EXPECT_EQ(main[0].writeIns[0].text, "LEE");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, XvfbTerminalTest,
                         ::testing::Values(XvfbSession::WindowManager::None, XvfbSession::WindowManager::Openbox),
                         [](const auto& info) { return std::string(XvfbSession::NameOf(info.param)); });
