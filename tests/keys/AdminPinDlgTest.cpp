/*
 * Drives the administrator PIN dialog with synthetic mouse events and button clicks, then checks
 * its result, prompt, masked entry and try count. PinDialog holds the dialog over a 1024 by 768
 * parent and turns characters into presses at key centres, so typing needs the key grid that
 * OnInitDialog or DoModal sets up. ShownBoxes replaces the process-wide message box presenter for
 * as long as it lives, which keeps a failure from blocking the run and lets tests compare the
 * texts. Tests that need an unopened dialog pass false and either run it modally or provoke its
 * error paths.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ballot/keys/KeyGrid.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/pin/AdminPinDlg.h"

namespace {

// Message boxes the dialog shows, answered with OK.
struct ShownBoxes {
    ShownBoxes() {
        SetMessageBoxPresenter([this](const std::string& text, const std::string&, unsigned) {
            texts.push_back(text);
            return IDOK;
        });
    }
    // The presenter captured this object, so it must be unset before the texts go away. Two of
    // these alive at once would interfere, since either destructor clears the shared presenter.
    ~ShownBoxes() { SetMessageBoxPresenter({}); }
    std::vector<std::string> texts;
};

// The dialog over a terminal-sized window, opened for a card's PIN.
struct PinDialog {
    explicit PinDialog(const std::string& cardPin, bool open = true) : dialog(&screen, cardPin) {
        screen.setGeometry(0, 0, 1024, 768);
        if (open) dialog.OnInitDialog();
    }
    // Needs an opened dialog, because the grid pointer is used unchecked. A character without a
    // key fails the test but still returns point (0, 0), so the run goes on.
    QPoint KeyCentre(char key) const {
        for (const auto& k : dialog.GetKeyGrid()->Keys())
            if (k->text == std::string(1, key)) return k->rect.ToQRect().center();
        ADD_FAILURE() << "no key " << key;
        return {};
    }
    // Qt's buttons argument is the state after the event, hence no button on a release. The event
    // goes straight to the dialog, in its own coordinates, whatever child lies under the point.
    void Mouse(QEvent::Type type, QPoint point) {
        QMouseEvent event(type, point, dialog.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    }
    void Keys(const std::string& keys) {
        for (char key : keys) {
            Mouse(QEvent::MouseButtonPress, KeyCentre(key));
            Mouse(QEvent::MouseButtonRelease, KeyCentre(key));
        }
    }
    void Button(int id) { static_cast<QPushButton*>(GetDlgItem(&dialog, id))->click(); }
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(GetDlgItem(const_cast<CAdminPinDlg*>(&dialog), 1003)); }
    std::string PromptShown() const {
        return static_cast<QLabel*>(GetDlgItem(const_cast<CAdminPinDlg*>(&dialog), 1004))->text().toStdString();
    }

    // Declared before the dialog, which receives its address on construction and is destroyed
    // first.
    QWidget screen;
    CAdminPinDlg dialog;
};

const std::string kEnter = "Enter Your Personal ID Number";
const std::string kIncorrect = "Incorrect PIN, Please Re-enter.";

TEST(AdminPinDlgTest, EntriesOpenOnlyWithTheCardsPin) {
    // Steps: keys to touch, or "OK" / "CLEAR" for the buttons.
    struct Case {
        const char* name;
        std::string cardPin;
        std::vector<std::string> steps;
        int result;  // 0: still open
        std::string prompt;
        // Characters left in the edit at the end: a wrong entry that may be retried empties it,
        // while accepted or final entries stay.
        std::size_t masked;
        int tries;
    };
    const std::vector<std::string> wrong = {"9999", "OK"};
    // Repeats the steps n times and appends the closing ones: times(wrong, 3, {"1234", "OK"})
    // gives eight steps.
    auto times = [](std::vector<std::string> steps, int n, std::vector<std::string> then) {
        std::vector<std::string> all;
        for (int i = 0; i < n; ++i) all.insert(all.end(), steps.begin(), steps.end());
        all.insert(all.end(), then.begin(), then.end());
        return all;
    };
    // The fourth wrong entry cancels without being counted: three misses bring the count to 3 and
    // clear the edit, then the last "9999" ends the dialog with 3 tries and four characters still
    // masked. The incorrect prompt stays up even when a right PIN follows. With an empty PIN, OK
    // on an empty entry matches the text yet must count as a miss.
    const Case cases[] = {
        {"the right PIN", "12AB", {"12AB", "OK"}, IDOK, kEnter, 4, 0},
        {"five keys keep four", "ABCD", {"ABCDE"}, 0, kEnter, 4, 0},
        {"the fifth key is not part of the PIN", "ABCD", {"ABCDE", "OK"}, IDOK, kEnter, 4, 0},
        {"a wrong entry", "1234", {"4321", "OK"}, 0, kIncorrect, 0, 1},
        {"three wrong, then right", "1234", times(wrong, 3, {"1234", "OK"}), IDOK, kIncorrect, 4, 3},
        {"four wrong", "1234", times(wrong, 4, {}), IDCANCEL, kIncorrect, 4, 3},
        {"clear counts no try", "1234", {"12", "CLEAR"}, 0, kEnter, 0, 0},
        {"clear, then the PIN", "1234", {"99", "CLEAR", "1234", "OK"}, IDOK, kEnter, 4, 0},
        {"a two-character PIN", "7Q", {"7Q", "OK"}, IDOK, kEnter, 2, 0},
        {"a prefix of the PIN", "7Q", {"7", "OK"}, 0, kIncorrect, 0, 1},
        {"a lower-case PIN cannot be typed", "ab12", {"AB12", "OK"}, 0, kIncorrect, 0, 1},
        {"an empty PIN never opens", "", {"OK"}, 0, kIncorrect, 0, 1},
        {"an empty PIN ends after four tries", "", times({"OK"}, 4, {}), IDCANCEL, kIncorrect, 0, 3},
    };
    for (const Case& c : cases) {
        // Outlives the dialog declared next, so a box raised during its destruction is still
        // caught.
        ShownBoxes boxes;
        PinDialog d(c.cardPin);
        for (const std::string& step : c.steps) {
            if (step == "OK") {
                d.Button(IDOK);
            } else if (step == "CLEAR") {
                d.Button(CAdminPinDlg::kClear);
            } else {
                d.Keys(step);
            }
        }
        EXPECT_EQ(d.dialog.result(), c.result) << c.name;
        EXPECT_EQ(d.dialog.Prompt(), c.prompt) << c.name;
        EXPECT_EQ(d.PromptShown(), c.prompt) << c.name;
        EXPECT_EQ(d.Edit()->text().size(), static_cast<qsizetype>(c.masked)) << c.name;
        EXPECT_EQ(d.dialog.Tries(), c.tries) << c.name;
        EXPECT_TRUE(boxes.texts.empty()) << c.name;
    }
}

TEST(AdminPinDlgTest, TheEntryIsMaskedAndTakesNoKeyboardInput) {
    PinDialog d("1234");
    d.Keys("12");
    QLineEdit* edit = d.Edit();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(edit->displayText().toStdString(), "12");

    QKeyEvent press(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    // Sent directly to the edit, so the key arrives despite the missing focus and the edit itself
    // has to refuse it.
    QCoreApplication::sendEvent(edit, &press);
    EXPECT_EQ(edit->text().toStdString(), "12");
    EXPECT_EQ(d.dialog.Entry(), "12");

    // Enter presses no button: the entry is not checked, the dialog stays.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Had Enter clicked OK, the entry "12" would be a miss and the count would be 1.
    QCoreApplication::sendEvent(&d.dialog, &enter);
    EXPECT_EQ(d.dialog.result(), 0);
    EXPECT_EQ(d.dialog.Tries(), 0);
}

TEST(AdminPinDlgTest, RunsModallyToTheCallersAnswer) {
    for (const auto& [cardPin, typed, expected] :
         {std::tuple<std::string, std::string, int>{"4ZX9", "4ZX9", IDOK}, {"4ZX9", "", IDCANCEL}}) {
        PinDialog d(cardPin, false);
        // Must be queued before DoModal, which blocks; the timer fires once the modal event loop
        // runs, and its button click ends that loop.
        QTimer::singleShot(0, &d.dialog, [&d, typed = typed] {
            if (typed.empty()) {
                d.Button(IDCANCEL);
                return;
            }
            d.Keys(typed);
            d.Button(IDOK);
        });
        EXPECT_EQ(d.dialog.DoModal(), expected) << typed;
        EXPECT_EQ(d.dialog.size(), QSize(1024, 768));
        ASSERT_NE(d.dialog.GetKeyGrid(), nullptr);
        // Four rows of nine give 36, so the grid has no empty cell.
        EXPECT_EQ(d.dialog.GetKeyGrid()->Keys().size(), 36u);
        EXPECT_EQ(d.dialog.GetKeyGrid()->Rows(), 4);
        EXPECT_EQ(d.dialog.GetKeyGrid()->Columns(), 9);
    }
}

TEST(AdminPinDlgTest, FailuresAreShownAndTheDialogStays) {
    ShownBoxes boxes;
    PinDialog d("1234", false);  // not opened: no key grid
    d.Mouse(QEvent::MouseButtonPress, {500, 400});
    d.Mouse(QEvent::MouseButtonRelease, {500, 400});
    d.dialog.show();
    // Rendering forces a paint, which fails without a grid. The second grab fails the same way but
    // must add no box, leaving three texts in all.
    d.dialog.grab();
    d.dialog.grab();  // shown once
    const std::vector<std::string> expected = {
        "Error processing left button down messages: Internal Error",
        "Error processing left button up messages: Internal Error",
        "Error painting PIN dialog: Internal Error",
    };
    EXPECT_EQ(boxes.texts, expected);
    EXPECT_EQ(d.dialog.ErrorText(), expected.back());
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), 0);
    d.dialog.hide();
}

TEST(AdminPinDlgTest, OpeningAgainReplacesTheKeyGrid) {
    PinDialog d("1234");
    d.Keys("1");
    // A second opening must rebuild the grid at 36 keys, not add to it, and keep the digit already
    // typed.
    d.dialog.OnInitDialog();
    ASSERT_NE(d.dialog.GetKeyGrid(), nullptr);
    EXPECT_EQ(d.dialog.GetKeyGrid()->Keys().size(), 36u);
    EXPECT_EQ(d.dialog.Entry(), "1");
}

TEST(AdminPinDlgTest, DrawsTheDialogAfterAWrongEntry) {
    ShownBoxes boxes;
    PinDialog d("1234");
    d.Keys("4321");
    d.Button(IDOK);
    d.Keys("12");
    // K is held down while the picture is taken, so the image shows the dialog in mid-press; the
    // release follows afterwards. The image is saved for viewing and compared with nothing.
    d.Mouse(QEvent::MouseButtonPress, d.KeyCentre('K'));
    EXPECT_TRUE(d.dialog.grab().save(
        QString::fromStdString(testsupport::ArtifactPath("keys/admin-pin-wrong-entry.png").string())));
    d.Mouse(QEvent::MouseButtonRelease, d.KeyCentre('K'));
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
