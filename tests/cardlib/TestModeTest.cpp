// Test mode (port -1): no reader, every function answers at once, and
// reading a card asks a person in a dialog instead.
#include <gtest/gtest.h>

#include "CardRecordFixture.h"
#include "DialogDriver.h"

// Runs the exported functions after the library was opened with port -1, and checks what they
// return and what they leave alone. The fixture opens test mode before each test and closes it
// afterwards, passing the same slot to all calls. Reading a card or a registration brings up a
// dialog, so those tests install a handler with WhenDialogShows before the call; it fills the
// edits and clicks button 1 for OK or 2 for Cancel.
class TestModeTest : public CardReaderTest {
protected:
    // The base fixture is set up first and torn down last, so opening and closing happen while it
    // is in place.
    void SetUp() override {
        CardReaderTest::SetUp();
        ASSERT_EQ(OpenVekHandler(&testSlot, -1), 0);
    }
    void TearDown() override {
        // Nothing of the library's is in the slot: closing leaves it.
        EXPECT_EQ(CloseVekHandler(&testSlot), 0);
        EXPECT_EQ(testSlot, 4321);
        CardReaderTest::TearDown();
    }
    // An arbitrary number that no open call returned. It must still be 4321 at the end, which
    // shows that neither opening nor closing in test mode writes to the caller's slot.
    std::int32_t testSlot = 4321;
};

TEST_F(TestModeTest, ReaderFunctionsAnswerAtOnce) {
    std::uint8_t answer[128];
    std::memset(answer, 0xEE, sizeof answer);
    IsoOrderRecord order{};
    std::int32_t open = 9;
    std::uint8_t bytes[4] = {};
    // The calls run while the table is being filled, from top to bottom, so all of them are over
    // before the first comparison. The loop only reports, naming the function that differed.
    const struct {
        const char* what;
        std::int32_t result, expected;
    } cases[] = {
        {"PowerOnCard", PowerOnCard(&testSlot, answer), 0},
        {"PowerOffCard", PowerOffCard(&testSlot), 0},
        {"IsoOrder", IsoOrder(&testSlot, &order), 0},
        {"LoadCard", LoadCard(&testSlot, 10), 0},
        {"EjectCard", EjectCard(&testSlot), 0},
        {"RetainCard", RetainCard(&testSlot), 0},
        {"CardStatus", CardStatus(&testSlot), 0},
        {"OpenDoor", OpenDoor(&testSlot), 0},
        {"CloseDoor", CloseDoor(&testSlot), 0},
        {"DoorStatus", DoorStatus(&testSlot, &open), -391},
        {"SetC4", SetC4(&testSlot, 1), -391},
        {"ReaderId", ReaderId(&testSlot, bytes), -391},
        {"MotorSwitchStatus", MotorSwitchStatus(&testSlot, bytes), -391},
        {"DisableCard", DisableCard(&testSlot, 0x2E91), 0},
        {"CancelCard", CancelCard(&testSlot, 0x2E91), 0},
        {"PLIsCardClear", PLIsCardClear(&testSlot), 0},
        {"PLIsCardInserted", PLIsCardInserted(&testSlot), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // Success does not mean that there is data: PowerOnCard returned 0 above, yet the buffer still
    // holds its filler.
    EXPECT_EQ(answer[0], 0xEE);  // the answer is not written
    EXPECT_EQ(open, 9);
}

TEST_F(TestModeTest, WritesAreRefusedWithoutADialog) {
    // Should a dialog appear after all, this closes it, so the test fails on the run count and
    // does not hang.
    const auto watch = WhenDialogShows([](QWidget* dialog) { Click(dialog, 2); });
    readersim::CardRecordValues v;
    v.id = "X";
    EXPECT_EQ(WriteCard(&testSlot, v), -389);
    EXPECT_EQ(WriteReg(&testSlot, RegFields::Sample()), -389);
    EXPECT_EQ(watch->Runs(), 0);
}

// Cancel is not reported as a failure: the read returns 0 with the values the dialog opened with.
// The ID comes back as eleven digits and a zero byte, filling its twelve bytes, and the text typed
// before the click is lost.
TEST_F(TestModeTest, CancelGivesTheDialogsInitialCard) {
    const auto driver = WhenDialogShows([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Dialog");
        SaveDialogPicture(dialog, "dialog-101-test-card");
        EditOf(dialog, 1001)->setText("SOMETHING ELSE");  // typed, then cancelled
        Click(dialog, 2);
    });
    const CardRead read = ReadCard(&testSlot);
    ASSERT_EQ(read.result, 0);
    EXPECT_EQ(read.type, 1);
    EXPECT_EQ(read.Id(), std::string("01234567890") + '\0');
    EXPECT_EQ(read.party, -1);
    EXPECT_EQ(read.level1, 1);
    EXPECT_EQ(read.level2, -1);
    EXPECT_EQ(read.level3, -1);
    EXPECT_EQ(read.Pin(), "8391");
    EXPECT_EQ(read.byAccLevel, 48);
    EXPECT_EQ(read.reserved, 0x5555);
}

TEST_F(TestModeTest, OkGivesTheTypedCardOnceItsNumbersAreAllowed) {
    // Recorded inside the handler, because ReadCard returns after the dialog has closed. Starting
    // at false makes the test fail if the handler never gets that far.
    bool refusedStayedOpen = false;
    const auto driver = WhenDialogShows([&refusedStayedOpen](QWidget* dialog) {
        EditOf(dialog, 1000)->setText("4");
        EditOf(dialog, 1001)->setText("ABCDEFGHIJKLMNOP");  // longer than 12
        EditOf(dialog, 1002)->setText("7");
        EditOf(dialog, 1003)->setText("-1");
        EditOf(dialog, 1004)->setText("12");
        EditOf(dialog, 1005)->setText("3");
        EditOf(dialog, 1006)->setText("ab");  // shorter than 4
        // One above what a byte can hold. The first OK must leave the dialog open, and 255, the
        // largest value allowed, then goes through with the other entries kept.
        EditOf(dialog, 1007)->setText("300");
        Click(dialog, 1);
        refusedStayedOpen = dialog->isVisible();
        EditOf(dialog, 1007)->setText("255");
        Click(dialog, 1);
    });
    const CardRead read = ReadCard(&testSlot);
    EXPECT_TRUE(refusedStayedOpen);
    ASSERT_EQ(read.result, 0);
    EXPECT_EQ(read.type, 4);
    // A full ID takes all twelve bytes, which leaves no room for a terminating zero; code that
    // uses it must go by the length.
    EXPECT_EQ(read.Id(), "ABCDEFGHIJKL");
    EXPECT_EQ(read.party, 7);
    EXPECT_EQ(read.level1, -1);
    EXPECT_EQ(read.level2, 12);
    EXPECT_EQ(read.level3, 3);
    // A short PIN is filled up with zero bytes to its four characters.
    EXPECT_EQ(read.Pin(), std::string("ab") + std::string(2, '\0'));
    EXPECT_EQ(read.byAccLevel, 255);
}

TEST_F(TestModeTest, RegistrationDialogGivesItsTextsCutToTheirFields) {
    const auto driver = WhenDialogShows([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Voter Information");
        SaveDialogPicture(dialog, "dialog-102-test-registration");
        Click(dialog, 1);
    });
    RegFields empty;
    // Fields filled with 'x' show that an empty edit overwrites the caller's old contents to the
    // last byte, not just the first.
    std::memset(empty.last, 'x', sizeof empty.last);
    std::memset(empty.zip, 'x', sizeof empty.zip);
    ASSERT_EQ(ReadReg(&testSlot, empty), 0);
    EXPECT_TRUE(empty == RegFields());

    const auto typing = WhenDialogShows([](QWidget* dialog) {
        EditOf(dialog, 1001)->setText("Lindqvist");
        EditOf(dialog, 1003)->setText("TX");     // one character kept
        EditOf(dialog, 1004)->setText("19612");  // four kept
        EditOf(dialog, 1008)->setText("97001");
        Click(dialog, 1);
    });
    RegFields typed;
    ASSERT_EQ(ReadReg(&testSlot, typed), 0);
    EXPECT_EQ(std::string(typed.last, 9), "Lindqvist");
    // A name shorter than its field ends in a zero, whereas the year fills its four bytes: "19612"
    // is cut to "1961".
    EXPECT_EQ(typed.last[9], '\0');
    EXPECT_EQ(typed.middle[0], 'T');
    EXPECT_EQ(std::string(typed.year, 4), "1961");
    EXPECT_EQ(std::string(typed.zip, 5), "97001");
    EXPECT_EQ(typed.first[0], '\0');
}
