// Idle-time card polling: which card leads where, the exit screen's rule and
// the idle driver's pace.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <new>

#include "TerminalFixture.h"
#include "election/util/APPException.h"
#include "election/util/TokenArchive.h"
#include "terminal/ErrorView.h"
#include "terminal/IdleDriver.h"
#include "StandIns.h"

using namespace terminaltest;

namespace {

using CardRoutingTest = TerminalTest;

// One row of the routing table. Rows are filled by position, so endState and ejected, which have
// no defaults, force a row to spell out each input before them, while the fields after them may be
// left off.
struct RouteCase {
    const char* name;
    int state;          // state the card arrives in
    int type;           // card Type
    // A value of -1 means that the card carries no Level1.
    int level1 = 10;
    int languages = 1;
    bool openPrimary = false;
    bool ballotFound = true;
    // What the PIN dialog returns: IDOK leads to the administrator screen, IDCANCEL releases the
    // card and keeps the state, and -1 stands for a dialog that was not shown, which ends in the
    // error state.
    int pinAnswer = IDOK;
    // Expected after two idle turns.
    int endState;
    bool ejected;
    int pinDialogs = 0;
    int audioBallots = 0;
    std::string lastError = {};
    // An input although it stands among the expectations; a row that sets it must also give
    // pinDialogs, audioBallots and lastError.
    bool partyBallots = true;
};

}  // namespace

// Each row gets its own application and scripted reader, is put in its starting state, is shown
// one card and is judged after two idle turns. The second turn shows whether the state reached
// goes on polling.
TEST_F(CardRoutingTest, EachCardLeadsToItsState) {
    const std::vector<RouteCase> cases = {
        // Administrator cards, in either state, by the PIN dialog's answer.
        {"admin closed OK", 0, 0x04, 10, 1, false, true, IDOK, 2, false, 1},
        {"admin closed Cancel", 0, 0x04, 10, 1, false, true, IDCANCEL, 0, true, 1, 0,
         "Error authenticating admin ID - 000123456789"},
        {"admin closed no dialog", 0, 0x04, 10, 1, false, true, -1, 6, true, 1, 0, "Error displaying PIN dialog."},
        {"admin open OK", 1, 0x04, 10, 1, false, true, IDOK, 2, false, 1},
        {"admin open Cancel", 1, 0x04, 10, 1, false, true, IDCANCEL, 1, true, 1, 0,
         "Error authenticating admin ID - 000123456789"},
        {"admin open no dialog", 1, 0x04, 10, 1, false, true, -1, 6, true, 1, 0, "Error displaying PIN dialog."},
        // Voter cards.
        {"voter while closed", 0, 0x01, 10, 1, false, true, IDOK, 0, true},
        {"disabled card", 1, 0x00, 10, 1, false, true, IDOK, 1, true},
        {"cancelled card", 1, 0x08, 10, 1, false, true, IDOK, 1, true},
        {"no Level1", 1, 0x01, -1, 1, false, true, IDOK, 1, true},
        {"no ballot", 1, 0x01, 10, 1, false, false, IDOK, 1, true},
        {"voter", 1, 0x01, 10, 1, false, true, IDOK, 5, false},
        {"challenged voter", 1, 0x11, 10, 1, false, true, IDOK, 5, false},
        {"audio voter", 1, 0x21, 10, 1, false, true, IDOK, 4, true, 0, 1},
        {"two languages in a primary", 1, 0x01, 10, 2, true, true, IDOK, 8, false},
        {"no language row", 1, 0x01, 10, 0, false, true, IDOK, 8, false},
        {"open primary", 1, 0x21, 10, 1, true, true, IDOK, 7, false},
        {"open primary without party ballots", 1, 0x01, 10, 1, true, true, IDOK, 5, false, 0, 0, "", false},
        {"audio voter, open primary without party ballots", 1, 0x21, 10, 1, true, true, IDOK, 4, true, 0, 1, "",
         false},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each row starts the call counts at zero, so the counts below belong to
        // this card alone.
        ReaderCalls caseReader;
        SetCardCalls(&caseReader);
        pinDialogs = audioBallots = 0;
        pinAnswer = c.pinAnswer;
        TestApp& app = Started();
        // Routing only: the language and party screens need an open election.
        for (int state : {CCastwellApp::kPartyChoice, CCastwellApp::kLanguageChoice})
            app.SetViewFactory(state, [state](QWidget* parent) -> CFormView* { return new CStandInView(state, parent); });
        app.languages = c.languages;
        app.openPrimary = c.openPrimary;
        app.partyBallots = c.partyBallots;
        app.ballotFound = c.ballotFound;
        // Rows for state 0 use the state the application starts in.
        if (c.state != 0)
            app.SetViewState(c.state);
        caseReader.card = ScriptedCard{true, c.type, "000123456789", "1234", 0, 3, c.level1, 20, -1, {}};
        caseReader.card.registration = {"Doe", "Jane", "Q", "1970", "1 Main St", "Springfield", "IL", "62701"};

        // The turn that handles the card asks for another one whatever the outcome, even when it
        // ends in the error state.
        EXPECT_TRUE(app.OnIdle(0));
        // The voter or official takes a released card; a card still in stays.
        EXPECT_EQ(app.OnIdle(0), c.endState == 0 || c.endState == 1 || c.endState == 4);
        EXPECT_EQ(app.GetViewState(), c.endState);
        EXPECT_EQ(caseReader.Count("EjectCard") > 0, c.ejected);
        EXPECT_EQ(pinDialogs, c.pinDialogs);
        EXPECT_EQ(audioBallots, c.audioBallots);
        EXPECT_EQ(app.GetLastError(), c.lastError);
        // Registration is read once, and only with the polls open and the 0x10 bit set: 0x11 &
        // 0x10 gives 0x10, so one call; 0x21 & 0x10 gives 0, so none.
        EXPECT_EQ(caseReader.Count("GetRegInfo"), (c.type & 0x10) && c.state == 1 ? 1 : 0);
        // A card without Level1 is turned away before any ballot is looked up. It ends just as a
        // card whose ballot is not found, so the look-up count is what tells the two apart.
        if (c.level1 == -1) {
            EXPECT_EQ(app.lookUps, 0);
        }
        // The ballot is already settled when these screens appear, even where the voter still has
        // to choose a language or a party.
        if (c.endState == 5 || c.endState == 7 || c.endState == 8) {
            EXPECT_EQ(app.GetBallotId(), 77);
        }
    }
    // caseReader ended with the loop body, so the fixture's own reader is put back before anything
    // calls the reader again.
    SetCardCalls(&reader);
}

// The same CCardInfo is passed to each read, as a record that is used again would be. Whatever a
// read does not fill must therefore be cleared, except LanguageId, which is not the card's to
// change.
TEST_F(CardRoutingTest, ACardReadResetsTheRecordAndKeepsTheLanguage) {
    TestApp& app = Started();
    app.SetLanguageId(4);
    CCardInfo card;
    card.LanguageId = 4;
    reader.card = ScriptedCard{true, 0x11, "999999999999", "12", 0, 3, 10, 20, 30, {}};
    // The quote inside the surname checks that the registration text is written so that it can be
    // taken apart again.
    reader.card.registration = {"O\"Neil", "Jane", "Q", "1970", "1 Main St", "Springfield", "IL", "62701"};
    ASSERT_TRUE(app.ReadCard(card));
    EXPECT_EQ(card.Type, 0x11);
    EXPECT_EQ(card.IDNumber, INT32_MAX);  // 12 digits held to 32 bits
    EXPECT_EQ(card.PIN, "12");
    EXPECT_EQ(card.LanguageId, 4);
    // RegText holds the eight registration fields as tokens in a fixed order; reading them back
    // must give each one unchanged.
    CTokenArchive tokens(card.RegText);
    for (const char* expected : {"O\"Neil", "Jane", "Q", "1970", "1 Main St", "Springfield", "IL", "62701"}) {
        std::string field;
        tokens.ReadString(field);
        EXPECT_EQ(field, expected);
    }

    // The next card, a plain voter's that fails to read its registration: no
    // trace of the last voter, and the read fails.
    reader.card = ScriptedCard{true, 0x01, "42abc", "", 0, -1, 11, 21, -1, {}};
    // Type 0x01 lacks the 0x10 bit, so this read succeeds without registration and must leave
    // RegText empty, not holding the last voter's.
    ASSERT_TRUE(app.ReadCard(card));
    EXPECT_EQ(card.RegText, "");
    // The leading digits count and the rest is dropped: "42abc" gives 42.
    EXPECT_EQ(card.IDNumber, 42);
    EXPECT_EQ(card.Level3, -1);
    // With the 0x10 bit set the registration is required, so its failure fails the whole read.
    reader.card.type = 0x11;
    reader.Force("GetRegInfo", 234);
    EXPECT_FALSE(app.ReadCard(card));
    EXPECT_EQ(card.RegText, "");
    reader.Force("GetCardInfo", -200);
    EXPECT_FALSE(app.ReadCard(card));
    EXPECT_EQ(card.Type, 0);
    EXPECT_EQ(card.LanguageId, 4);
    // The mark that a read is under way is taken off on the failing paths too.
    EXPECT_FALSE(app.IsReadingCard());
}

TEST_F(CardRoutingTest, AnUnreadableCardIsReleasedAndReleaseFailuresAreFatal) {
    TestApp& app = Started();
    app.SetViewState(CCastwellApp::kPollsOpen);
    reader.card = ScriptedCard{true, 0x01, "1", "", 0, -1, 10, 20, -1, {}};
    // A card that cannot be read is no fault of the terminal: it is ejected, the polls stay open
    // and nothing is logged.
    reader.Force("GetCardInfo", -390);
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kPollsOpen);
    EXPECT_EQ(reader.Count("EjectCard"), 1);
    EXPECT_EQ(ErrorLog(), "");

    const std::vector<std::pair<std::string, std::string>> failures = {{"EjectCard", "Error ejecting passlet."},
                                                                       {"PLIsCardClear", "Error clearing passlet."}};
    for (const auto& [call, text] : failures) {
        SCOPED_TRACE(call);
        // The round before ended in the error state, so the polls must be opened again for the
        // card to be polled.
        app.SetViewState(CCastwellApp::kPollsOpen);
        reader.card.present = true;
        // A disabled card is simply released, which leaves the forced call as the one thing that
        // can go wrong.
        reader.card.type = 0x00;
        reader.Force(call, -200);
        app.OnIdle(0);
        EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);
        EXPECT_EQ(app.GetLastError(), text);
    }
}

TEST_F(CardRoutingTest, TheExitScreenWaitsFiveSecondsThenForAClearCardPath) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "clear" : "not clear");
        ReaderCalls caseReader;
        SetCardCalls(&caseReader);
        TestApp& app = Started();
        app.SetViewState(CCastwellApp::kInstructions);
        app.EndBallot(false);
        EXPECT_EQ(app.GetViewState(), CCastwellApp::kExit);
        EXPECT_FALSE(app.IsBallotCancelled());
        // The card is ejected on entering the exit screen, before any idle turn, so the wait that
        // follows gives the voter time to take it.
        EXPECT_EQ(caseReader.Count("EjectCard"), 1);

        // The limit is tested from both sides: at 4999 ms the card path is not even asked about,
        // at 5000 ms it is.
        now += std::chrono::milliseconds(4999);
        EXPECT_TRUE(app.OnIdle(0));
        EXPECT_EQ(caseReader.Count("PLIsCardClear"), 0);
        EXPECT_EQ(app.GetViewState(), CCastwellApp::kExit);

        now += std::chrono::milliseconds(1);
        if (!clear)
            caseReader.Force("PLIsCardClear", 242);
        EXPECT_TRUE(app.OnIdle(0));
        // The path is asked about once; a failing answer is final and not tried again.
        EXPECT_EQ(caseReader.Count("PLIsCardClear"), 1);
        EXPECT_EQ(app.GetViewState(), clear ? CCastwellApp::kPollsOpen : CCastwellApp::kError);
        if (!clear) {
            EXPECT_EQ(app.GetLastError(), "Error clearing passlet.");
            EXPECT_EQ(ErrorLog(), "03/07/02 14:05.09 - Error clearing passlet.\n");
        }
    }
    SetCardCalls(&reader);
}

TEST_F(CardRoutingTest, TheIdleDriverPacesItselfAndStaysOutOfModalLoops) {
    std::chrono::milliseconds clock{0};
    std::chrono::milliseconds turnTakes{0};
    bool more = true;
    int turns = 0;
    // The turn itself moves the clock on, so the driver measures exactly turnTakes and the test
    // never has to wait.
    CIdleDriver driver(
        [&] {
            ++turns;
            clock += turnTakes;
            return more;
        },
        [&] { return clock; });
    driver.Start();
    EXPECT_EQ(driver.ArmedDelayMs(), 0);

    const std::vector<std::tuple<int, bool, int>> cases = {
        // turn takes (ms), asks for more, next delay (-1: not armed)
        {0, true, 50}, {49, true, 50}, {50, true, 0}, {300, true, 0}, {10, false, -1}};
    // A turn shorter than 50 ms is followed by a full 50 ms pause, not by the remainder: 49 ms
    // gives 50, not 1. From 50 ms on the next turn follows at once.
    for (const auto& [takes, asks, delay] : cases) {
        turnTakes = std::chrono::milliseconds(takes);
        more = asks;
        driver.RunTurn();
        EXPECT_EQ(driver.ArmedDelayMs(), delay) << takes << (asks ? " more" : " done");
    }
    // After a turn that asked for no more, the next event arms one at once.
    QObject target;
    QEvent event(QEvent::User);
    // The target has no tie to the driver, so an event sent to any object is enough to arm it.
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_EQ(driver.ArmedDelayMs(), 0);

    // Inside a modal run no turn starts and no event arms one.
    driver.Stop();
    driver.Start();
    const int before = turns;
    {
        CModalScope modal;
        driver.RunTurn();
        EXPECT_EQ(turns, before);
        // Starting afresh inside the modal scope must not get round the block either.
        driver.Stop();
        driver.Start();
        driver.RunTurn();
        QCoreApplication::sendEvent(&target, &event);
        EXPECT_FALSE(driver.IsArmed());
    }
    // Leaving the scope runs no turn by itself; the next event arms the driver.
    EXPECT_EQ(turns, before);
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_TRUE(driver.IsArmed());
}

TEST_F(CardRoutingTest, AnAdministratorCardLeftInOpensOnePinDialog) {
    TestApp& app = MakeApp();
    // The PIN dialog runs its own event loop, where timers (the idle
    // driver's among them) go on firing, before it answers.
    int nested = 0;
    // The runner is set before InitInstance, because polling may begin as soon as the terminal is
    // up.
    app.SetPinDialogRunner([&](QWidget*, const std::string& pin) {
        ++pinDialogs;
        EXPECT_EQ(pin, "1234");
        if (pinDialogs > 1)
            ++nested;
        QDialog dialog;
        // The dialog stays up for 150 ms, longer than the driver's 50 ms pause. An idle turn let
        // through meanwhile would find the card still in and open a second dialog.
        QTimer::singleShot(150, &dialog, [&] { dialog.done(IDOK); });
        return dialog.exec();
    });
    ASSERT_TRUE(app.InitInstance(false));
    reader.card = ScriptedCard{true, 0x04, "ADMIN", "1234", 0, -1, -1, -1, -1, {}};
    QElapsedTimer wall;
    wall.start();
    // The time limit keeps a terminal that never gets to the administrator screen from hanging the
    // test.
    while (app.GetViewState() != CCastwellApp::kAdministrator && wall.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The card stays in; the administrator screen does not poll.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kAdministrator);
    EXPECT_EQ(pinDialogs, 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(reader.Count("EjectCard"), 0);
}

// A PIN dialog that cannot be built did not run: the terminal logs "Error
// displaying PIN dialog.", ejects the card and shows the error screen,
// whatever the failure was.
TEST_F(CardRoutingTest, APinDialogThatCannotBeBuiltIsReportedAsNotDisplayed) {
    // The two exceptions share no type but the standard base at most, so handling only the
    // program's own would miss the second.
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"platform error", [] { throw CAPPException("Cannot create the key grid"); }},
        {"no memory", [] { throw std::bad_alloc(); }},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        // A structured binding cannot be captured by a lambda before C++20, hence the named copy.
        const std::function<void()> fail = failure;
        ReaderCalls caseReader;
        SetCardCalls(&caseReader);
        // The log would otherwise still hold the first round's line, and the search below would
        // find that one.
        std::filesystem::remove(work / "ZTK.err");
        TestApp& app = Started();
        app.SetPinDialogRunner([&fail](QWidget*, const std::string&) -> int {
            fail();
            return IDOK;
        });
        caseReader.card = ScriptedCard{true, 0x04, "ADMIN", "1234", 0, -1, -1, -1, -1, {}};
        app.OnIdle(0);
        EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);
        EXPECT_EQ(app.GetLastError(), "Error displaying PIN dialog.");
        EXPECT_NE(ErrorLog().find("Error displaying PIN dialog.\n"), std::string::npos) << ErrorLog();
        EXPECT_GT(caseReader.Count("EjectCard"), 0);
    }
    SetCardCalls(&reader);
}
