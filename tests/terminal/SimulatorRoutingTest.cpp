// The terminal's card rules end to end: the card library on the reader
// simulator's pseudo-terminal, with written cards.

#include <QCoreApplication>

#include "ReaderSimulator.h"
#include "SimCard.h"
#include "TerminalFixture.h"

using namespace terminaltest;

namespace {

readersim::CardRecordValues Record(int type, const std::string& id, const std::string& pin) {
    readersim::CardRecordValues record;
    record.type = type;
    record.id = id;
    record.pin = pin;
    record.level1 = 1;
    record.level2 = 101;
    return record;
}

}  // namespace

TEST_F(TerminalTest, CardsOnTheReaderSimulatorFollowTheCardRules) {
    readersim::PtyReader sim(readersim::Kind::BinaryMotor);
    SetString(kProductKey, "COM1", sim.DevicePath());
    SetDword(kProductKey, "ReaderTimePercent", 5);  // the serial line's waits, shortened
    SetCardCalls(nullptr);  // the card library itself

    std::string pinAsked;
    TestApp& app = MakeApp();
    app.SetPinDialogRunner([&](QWidget*, const std::string& pin) {
        ++pinDialogs;
        pinAsked = pin;
        return pinAnswer;
    });
    ASSERT_TRUE(app.InitInstance(false)) << app.GetLastError();
    app.GetIdleDriver()->Stop();

    // No card: the closed terminal polls and stays.
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);

    // A voter's card while closed is ejected without a word.
    sim.With([](readersim::ReaderModel& m) {
        m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, Record(0x01, "VOTER0000001", "9264")));
    });
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);
    EXPECT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));
    EXPECT_EQ(app.GetCardInfo()->ID, "VOTER0000001");
    EXPECT_EQ(app.GetCardInfo()->Level2, 101);

    // An administrator's card: Cancel releases it at the next turn, OK opens
    // the administrator screen.
    for (int answer : {IDCANCEL, IDOK}) {
        pinAnswer = answer;
        sim.With([](readersim::ReaderModel& m) {
            m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, Record(0x04, "ADMIN1", "1234")));
        });
        EXPECT_TRUE(app.OnIdle(0));
        EXPECT_TRUE(app.OnIdle(0) || answer == IDOK);
        EXPECT_EQ(pinAsked, "1234");
        EXPECT_EQ(app.GetViewState(), answer == IDOK ? CCastwellApp::kAdministrator : CCastwellApp::kClosed);
        EXPECT_EQ(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }), answer == IDOK);
    }
    EXPECT_EQ(pinDialogs, 2);
    app.ExitInstance();
}
