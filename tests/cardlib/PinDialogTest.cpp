// The PIN dialog, the login built on it and the one-call card writer, on the
// reader the library's settings name (a simulated binary reader).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>

#include "CardRecordFixture.h"
#include "DialogDriver.h"
#include "TouchInput.h"
#include "ballot/keys/KeyGrid.h"
#include "cardlib/UserAuthDialog.h"

using readersim::CardKind;
using readersim::Kind;

namespace {

// The two IDs differ in length on purpose: POLLWORKER01 fills all 12 bytes of the field, while
// VOTER7 leaves 6 to be padded.
readersim::CardRecordValues Holder(std::int32_t type, const std::string& pin) {
    readersim::CardRecordValues v;
    v.type = type;
    v.id = type == 4 ? "POLLWORKER01" : "VOTER7";
    v.pin = pin;
    return v;
}

QString Prompt(CUserAuthDialog::Prompt prompt) {
    return CUserAuthDialog::PromptText(prompt);
}

// Lets the dialog's ticks run until its status bar shows text.
bool WaitForStatus(QWidget* dialog, const QString& text) {
    auto* bar = dialog->findChild<QStatusBar*>();
    QElapsedTimer clock;
    clock.start();
    // The caller is an action running inside the dialog's event loop, so that loop stands still
    // meanwhile. Pumping events here keeps the dialog's timers going; without it the status text
    // could not change.
    while (bar->currentMessage() != text) {
        // Gives up after 5 seconds, so that a prompt that does not come fails the test instead of
        // hanging it.
        if (clock.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

// Configure sets up the simulated reader, the card and the settings, and has to come before the
// dialog or library call that reads them. The object from TypeAndAccept must be created before the
// modal call, which blocks, and be kept until it returns, because destroying it stops the waiting.
class PinDialogTest : public CardRecordTest {
protected:
    // A reader on COM1 named by CardComPort, holding card (none: no card).
    void Configure(const std::optional<readersim::SimCard>& card, bool keyboard = false) {
        Start(Kind::BinaryMotor);
        if (card)
            Insert(*card);
        SetSettingText("CardComPort", "COM1");
        // Despite its name, NoKB set to 1 brings the on-screen keys: the dialog then uses
        // IDD_PIN_KEYBOARD. Without it the dialog uses IDD_PIN and has no key grid.
        if (keyboard)
            SetSettingNumber("NoKB", 1);
    }
    // Types pin once the card is in, then presses Accept.
    std::unique_ptr<DialogAction> TypeAndAccept(const std::string& pin) {
        // The PIN is captured by value because the action runs after this function has returned.
        return WhenDialogShows([pin](QWidget* dialog) {
            ASSERT_TRUE(WaitForStatus(dialog, Prompt(CUserAuthDialog::IDS_ENTER_PIN)));
            EditOf(dialog, CUserAuthDialog::IDC_PIN)->insert(QString::fromStdString(pin));
            // Control 1 is Accept (IDOK) and control 2 is Cancel (IDCANCEL).
            Click(dialog, 1);
        });
    }
};

TEST_F(PinDialogTest, TypedPinMustEqualTheCardsPin) {
    // The rows cover both directions of a length mismatch, so comparing just the common prefix
    // would not pass: AB123 and AB1 both agree with AB12 as far as the shorter text goes.
    const struct {
        std::string typed, card;
        bool verified;
    } cases[] = {
        {"AB12", "AB12", true},
        {"ab12", "AB12", true},   // the edit types upper case
        {"AB123", "AB12", false},  // longer than the card's PIN
        {"AB1", "AB12", false},
        {"AB", std::string("AB"), true},  // a short PIN, NUL-padded on the card
        {"9264", "9265", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " / " + c.card);
        Configure(readersim::WrittenCard(CardKind::MemoryCoded, Holder(4, c.card)));
        CUserAuthDialog dialog(nullptr, -1);
        const auto driver = TypeAndAccept(c.typed);
        // Accept is pressed once and nothing else closes the dialog, so a wrong PIN must also end
        // DoModal, with a result other than Accepted.
        EXPECT_EQ(dialog.DoModal() == QDialog::Accepted, c.verified);
        if (c.verified) {
            EXPECT_EQ(dialog.CardType(), 4);
            EXPECT_EQ(dialog.CardId(), "POLLWORKER01");
        }
    }
}

TEST_F(PinDialogTest, StatusBarTellsTheHolderWhatToDoAtEachTick) {
    Configure(std::nullopt);
    CUserAuthDialog dialog(nullptr, -1);
    std::vector<QString> seen;
    const auto driver = WhenDialogShows([this, &seen](QWidget* shown) {
        // Recorded before any waiting, to catch the text the holder sees first.
        seen.push_back(shown->findChild<QStatusBar*>()->currentMessage());
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_NO_CARD)));
        EXPECT_FALSE(qobject_cast<QPushButton*>(GetDlgItem(shown, 1))->isEnabled());
        // The card goes in while the dialog is already open, so it is the dialog's polling that
        // has to notice it.
        Insert(readersim::WrittenCard(CardKind::MemoryCoded, Holder(4, "AB12")));
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_ENTER_PIN)));
        EXPECT_TRUE(EditOf(shown, CUserAuthDialog::IDC_PIN)->isEnabled());
        EditOf(shown, CUserAuthDialog::IDC_PIN)->insert("ab12");
        EXPECT_EQ(EditOf(shown, CUserAuthDialog::IDC_PIN)->text(), "AB12");
        // Typing alone does not enable Accept at once: the test waits for the prompt that follows
        // the PIN before it looks at the button.
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_PRESS_ACCEPT)));
        EXPECT_TRUE(qobject_cast<QPushButton*>(GetDlgItem(shown, 1))->isEnabled());
        SaveDialogPicture(shown, "dialog-1526-pin-typed");
        // The card taken out: the PIN goes with it.
        SetCard(false);
        // Waiting for the no-card prompt first gives the dialog the tick it needs to notice the
        // removal and empty the edit.
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_NO_CARD)));
        EXPECT_TRUE(EditOf(shown, CUserAuthDialog::IDC_PIN)->text().isEmpty());
        Click(shown, 2);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    // The first tick, before the reader is open.
    ASSERT_FALSE(seen.empty());
    // The driver's 5 ms timer and the dialog's own first tick may come in either order, so an
    // empty status bar is as valid as the initialising text.
    EXPECT_TRUE(seen[0].isEmpty() || seen[0] == Prompt(CUserAuthDialog::IDS_INITIALIZING));
    EXPECT_EQ(dialog.TemplateId(), CUserAuthDialog::IDD_PIN);
    EXPECT_EQ(dialog.KeyGrid(), nullptr);
    EXPECT_EQ(GetDlgItem(&dialog, CUserAuthDialog::IDC_CLEAR), nullptr);
}

TEST_F(PinDialogTest, KeyGridTypesTheLetterUnderThePress) {
    Configure(readersim::WrittenCard(CardKind::MemoryCoded, Holder(4, "C7")), true);
    CUserAuthDialog dialog(nullptr, -1);
    // Capturing the dialog by reference is sound because DoModal returns before the dialog goes
    // out of scope. The grid is fetched inside the action, once the dialog is up.
    const auto driver = WhenDialogShows([&dialog](QWidget* shown) {
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_ENTER_PIN)));
        CKeyGrid* grid = dialog.KeyGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->Keys().size(), 36u);
        // Finds the key by its caption and sends a press and a release at its centre. The events
        // go to the dialog and not to a key, since the keys are rectangles in the dialog's
        // coordinates. An unknown caption sends nothing, which the text check afterwards would
        // reveal.
        auto press = [shown](const std::string& caption, CKeyGrid* keys) {
            for (const auto& key : keys->Keys()) {
                if (key->text != caption)
                    continue;
                const QPointF at = key->rect.ToQRect().center();
                QMouseEvent down(QEvent::MouseButtonPress, at, shown->mapToGlobal(at), Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(shown, &down);
                // Qt's buttons argument holds what is still down after the event, hence NoButton
                // for the release but LeftButton for the press.
                QMouseEvent up(QEvent::MouseButtonRelease, at, shown->mapToGlobal(at), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(shown, &up);
            }
        };
        press("C", grid);
        press("7", grid);
        EXPECT_EQ(EditOf(shown, CUserAuthDialog::IDC_PIN)->text(), "C7");
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_PRESS_ACCEPT)));
        EXPECT_TRUE(GetDlgItem(shown, CUserAuthDialog::IDC_CLEAR)->isEnabled());
        SaveDialogPicture(shown, "dialog-1531-pin-typed");
        // A press between keys (the frame's corner) types nothing.
        const QPointF corner = grid->rect.ToQRect().topLeft() + QPointF(1, 1);
        // One pixel in from the corner is inside the grid's frame but on no key, so a grid that
        // picked the nearest key would add a letter to C7.
        QMouseEvent between(QEvent::MouseButtonPress, corner, shown->mapToGlobal(corner), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shown, &between);
        EXPECT_EQ(EditOf(shown, CUserAuthDialog::IDC_PIN)->text(), "C7");
        Click(shown, 1);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.TemplateId(), CUserAuthDialog::IDD_PIN_KEYBOARD);
}

TEST_F(PinDialogTest, AQuickSecondTouchOfAKeyTypesItOnceMore) {
    Configure(readersim::WrittenCard(CardKind::MemoryCoded, Holder(4, "77")), true);
    CUserAuthDialog dialog(nullptr, -1);
    const auto driver = WhenDialogShows([&dialog](QWidget* shown) {
        ASSERT_TRUE(WaitForStatus(shown, Prompt(CUserAuthDialog::IDS_ENTER_PIN)));
        // Qt can deliver the second of two quick presses as a double click instead of a press. The
        // PIN 77 catches both mistakes: a lost touch leaves 7, and one counted twice gives 777.
        for (const auto& key : dialog.KeyGrid()->Keys()) {
            if (key->text == "7")
                testsupport::TouchTwiceQuickly(*shown, key->rect.ToQRect().center());
        }
        EXPECT_EQ(EditOf(shown, CUserAuthDialog::IDC_PIN)->text(), "77");
        Click(shown, 1);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
}

TEST_F(PinDialogTest, IsAuthorizedGrantsOnlyTheRightsAsked) {
    // The rights argument goes in as the right asked for and comes out as the card's type. In the
    // second row a type 1 card is refused for right 4, yet the type 1 and the ID are still
    // reported. Asking for 0 accepts the type 1 card.
    const struct {
        std::int32_t type, rightsAsked;
        std::int32_t result, rightsOut;
    } cases[] = {
        {4, 4, 0, 4},
        {1, 4, -390, 1},
        {1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Configure(readersim::WrittenCard(CardKind::MemoryCoded, Holder(c.type, "5151")));
        // IsAuthorized creates its dialog itself and blocks until it closes, so this driver, set
        // up beforehand, is the way to reach it.
        const auto driver = TypeAndAccept("5151");
        std::int32_t rights = c.rightsAsked;
        char id[12];
        // The x fill proves that all 12 bytes are written: VOTER7 must be followed by 6 NULs. A
        // 12-character ID has no terminating NUL, so the comparison passes the length explicitly.
        std::memset(id, 'x', sizeof id);
        EXPECT_EQ(IsAuthorized(&rights, id), c.result);
        EXPECT_EQ(rights, c.rightsOut);
        const std::string cardId = Holder(c.type, "").id;
        EXPECT_EQ(std::string(id, 12), cardId + std::string(12 - cardId.size(), '\0'));
    }
}

TEST_F(PinDialogTest, CancelThenCancelIsRefusedWithNoRightsAndNoId) {
    Configure(readersim::WrittenCard(CardKind::MemoryCoded, Holder(4, "5151")));
    int dialogs = 0;
    // Retry in message 22 runs a fresh dialog; Cancel gives up.
    std::vector<std::string> boxes;
    SetMessageBoxPresenter([&boxes](const std::string& text, const std::string&, unsigned style) {
        boxes.push_back(text);
        // The low four bits of a message box style hold its button set; the mask leaves out icon
        // and other flags.
        EXPECT_EQ(style & 0xF, MB_RETRYCANCEL);
        // The text was stored just above, so the size is 1 at the first box, which answers Retry,
        // and 2 at the second, which gives up.
        return boxes.size() == 1 ? IDRETRY : IDCANCEL;
    });
    std::unique_ptr<DialogAction> driver;
    std::function<void(QWidget*)> cancel = [&](QWidget* dialog) {
        ++dialogs;
        Click(dialog, 2);
    };
    auto firstDriver = WhenDialogShows(cancel);
    // The second dialog is a new one: wait for it after the first ends.
    QTimer rearm;
    rearm.setInterval(5);
    QObject::connect(&rearm, &QTimer::timeout, [&] {
        // A driver serves one dialog and then stops, and IsAuthorized does not return between the
        // two dialogs. This timer, run by the dialogs' own event loops, therefore starts the
        // second driver. The test on driver keeps it from being replaced at the next timeout.
        if (firstDriver->Runs() == 1 && !driver)
            driver = WhenDialogShows(cancel);
    });
    rearm.start();
    std::int32_t rights = 4;
    char id[12];
    std::memset(id, 'x', sizeof id);
    EXPECT_EQ(IsAuthorized(&rights, id), -390);
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "The Polaren could not validate system access rights.\n\nPlease check with the system "
                        "administrator to verify your access.");
    // Giving up clears both outputs: the 4 passed in becomes 0 and the x fill becomes 12 NULs, so
    // a caller that overlooks the -390 finds no rights.
    EXPECT_EQ(rights, 0);
    EXPECT_EQ(std::string(id, 12), std::string(12, '\0'));
}

// Each row: the port setting as the library finds it, and the words after
// message 34 (none where its own words say it all).
TEST_F(PinDialogTest, WithoutAReaderPortSettingNothingIsAuthorized) {
    const std::string message34 =
        "The Polaren could not locate the access card reader.\n\nPlease contact your system administrator to "
        "insure that the system is properly configured.";
    const std::string file = RegistryRootFolder() + "/HKEY_LOCAL_MACHINE.json";
    std::vector<std::string> boxes;
    // Cancel ends the call at the first box; the comparison of the whole list below also proves
    // that there was just one.
    SetMessageBoxPresenter([&boxes](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return IDCANCEL;
    });
    const struct {
        const char* name;
        std::function<void()> port;
        std::string cause;
    } cases[] = {
        {"missing", [] {}, ""},
        {"COM9", [] { SetSettingText("CardComPort", "COM9"); }, ""},
        {"LPT1", [] { SetSettingText("CardComPort", "LPT1"); }, ""},
        {"a DWORD", [] { SetSettingNumber("CardComPort", 1); },
         "\n\nThe setting CardComPort is stored as a DWORD, not as a string."},
        {"damaged settings file", [&file] { testsupport::WriteFileBytes(file, "{ \"Software\\\\Quo"); },
         "\n\nThe settings file " + file + " is damaged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EncodePasslet at the end of the previous row may have added boxes of its own.
        boxes.clear();
        // Resets the settings to an empty object before the row makes its one change; otherwise a
        // row would inherit the port of the row before it.
        testsupport::WriteFileBytes(file, "{}");
        c.port();
        std::int32_t rights = 4;
        char id[12] = {};
        EXPECT_EQ(IsAuthorized(&rights, id), -390);
        EXPECT_EQ(boxes, std::vector<std::string>{message34 + c.cause});
        EXPECT_EQ(EncodePasslet(nullptr, id, 0, 1, 2, 3, 4), -390);
    }
    std::int32_t rights = 4;
    // A null ID pointer must end in the same refusal. The damaged file of the last row is still in
    // place here.
    EXPECT_EQ(IsAuthorized(&rights, nullptr), -390);
}

TEST_F(PinDialogTest, EncodePassletWritesAVotersCard) {
    Configure(readersim::BlankCard(CardKind::MemoryCoded));
    char id[12] = {};
    // The text has exactly 12 characters and fills the array without a terminating NUL.
    std::memcpy(id, "REG000000042", 12);
    EXPECT_EQ(EncodePasslet(nullptr, id, 9, 2, 11, 12, -1), 0);
    readersim::CardRecordValues expected;
    expected.type = 1;
    expected.id = "REG000000042";
    // Neither the PIN nor the type is an argument of the call: the writer supplies both. The
    // arguments 2, 11, 12 and -1 become the party and the three levels.
    expected.pin = "9264";
    expected.party = 2;
    expected.level1 = 11;
    expected.level2 = 12;
    expected.level3 = -1;
    expected.byAccLevel = 0;
    // Compares the whole 37-byte record at offset 0x30 as raw card memory, so a misplaced or stray
    // byte fails as well as a wrong field.
    EXPECT_EQ(Memory(0x30, 37), expected.Encode());
    // Closing ejected the card.
    EXPECT_FALSE(reader->With([](readersim::ReaderModel& m) { return m.cardPresent; }));
}

TEST_F(PinDialogTest, EncodePassletAsksToGoOnWaitingForACard) {
    const char id[12] = "ABC";  // the writer takes 12 bytes
    Configure(std::nullopt);
    int asked = 0;
    SetMessageBoxPresenter([&](const std::string& text, const std::string&, unsigned style) {
        EXPECT_EQ(style & 0xF, MB_YESNO);
        EXPECT_TRUE(text.starts_with("You have requested an operation that requires an access card")) << text;
        // Yes once, with the card put in meanwhile... then it is found.
        if (++asked == 1)
            Insert(readersim::BlankCard(CardKind::MemoryCoded));
        return IDYES;
    });
    EXPECT_EQ(EncodePasslet(nullptr, id, 0, 1, 1, 1, 1), 0);
    // One question is enough: after the Yes the card is found and written without asking again.
    EXPECT_EQ(asked, 1);

    // No: nothing written.
    Configure(std::nullopt);
    SetMessageBoxPresenter([](const std::string&, const std::string&, unsigned) { return IDNO; });
    EXPECT_EQ(EncodePasslet(nullptr, id, 0, 1, 1, 1, 1), -390);
    // A Timeout of 0 is refused, and so is one kept as text: it is no number
    // (read as one, "abc" would wait 6,513,249 seconds). No card is written.
    SetSettingNumber("Timeout", 0);
    EXPECT_EQ(EncodePasslet(nullptr, id, 0, 1, 1, 1, 1), -390);
    // The number in the comment above comes from taking the text's bytes 61 62 63 00 as a
    // little-endian DWORD: 0x00636261 is 6,513,249.
    SetSettingText("Timeout", "abc");
    // A writable card is in this time, so the refusal cannot come from a missing card and must
    // come from the setting.
    Insert(readersim::BlankCard(CardKind::MemoryCoded));
    EXPECT_EQ(EncodePasslet(nullptr, id, 0, 1, 1, 1, 1), -390);
    // The expected bytes are taken from a fresh blank card's image, over the same 37 bytes a
    // successful write would have changed.
    const readersim::Bytes blank = readersim::BlankCard(CardKind::MemoryCoded).memory;
    EXPECT_EQ(Memory(0x30, 37), readersim::Bytes(blank.begin() + 0x30, blank.begin() + 0x30 + 37));
}
