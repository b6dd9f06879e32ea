/*
 * Drives CKeyboardWnd inside a shown dialog and checks how its keys are laid out, what touches
 * type and how a pressed key looks. KeyboardDialog gives the one-line field the focus and turns a
 * key's label or a client point into a mouse event for the dialog's window; Qt delivers it to the
 * keyboard, which types into the field that has the focus. The tests read the outcome from the
 * field's text, Pressed, Caps or a grabbed image. A dialog that is still visible shows that Enter
 * did not reach the default button.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TouchInput.h"
#include "ballot/keys/KeyboardWnd.h"

namespace {

// A dialog with a one-line field, a multi-line field, a default button that
// accepts, and a keyboard whose client area is the size asked for (its
// border adds a pixel on each side). Touches go through the dialog's window,
// as a real touch does, so focus handling is the application's own.
class KeyboardDialog {
public:
    KeyboardDialog(int layout, QSize client = {701, 203}) {
        dialog.resize(client.width() + 40, client.height() + 140);
        line = new QLineEdit(&dialog);
        line->setGeometry(10, 10, 200, 24);
        multi = new QPlainTextEdit(&dialog);
        multi->setGeometry(220, 10, 200, 60);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setGeometry(430, 10, 80, 24);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        created = keyboard.Create(QRect(QPoint(10, 100), client + QSize(2, 2)), &dialog, layout);
        // Showing the dialog creates the window handle that Mouse sends to, and a field gets the
        // keyboard focus only in an active window, so the pending events are processed before
        // Focus is called.
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        Focus(line);
    }

    void Focus(QWidget* field) {
        field->setFocus();
        QApplication::processEvents();
    }

    // Sends a mouse event at a point in the keyboard's client coordinates.
    void Mouse(QEvent::Type type, QPoint client) {
        // The point goes from the client area past the border to widget coordinates and then to
        // the dialog's: client (0, 0) is (11, 101) in the dialog, as the keyboard stands at (10,
        // 100) with a border of 1.
        const QPoint inWindow = keyboard.mapTo(&dialog, client + keyboard.contentsRect().topLeft());
        // As in Qt's own events, a release no longer lists its button as held, and a move names no
        // button of its own but has the left one held.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, inWindow, inWindow, dialog.mapToGlobal(inWindow),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.windowHandle(), &event);
    }
    void Press(QPoint client) { Mouse(QEvent::MouseButtonPress, client); }
    void Release(QPoint client) { Mouse(QEvent::MouseButtonRelease, client); }
    void Move(QPoint client) { Mouse(QEvent::MouseMove, client); }

    // Labels follow the Caps state, so A is found only after Caps was touched. The first match
    // wins, so an empty label finds the first empty position. An unknown label records a failure
    // and gives key 0, which lets the test run on.
    int Find(const std::string& label) const {
        for (int i = 0; i < keyboard.KeyCount(); ++i)
            if (keyboard.Label(i) == label) return i;
        ADD_FAILURE() << "no key " << label;
        return 0;
    }
    // A touch in the middle of the key with label, and its release.
    void Touch(const std::string& label) {
        const QPoint centre = keyboard.KeyRect(Find(label)).center();
        Press(centre);
        Release(centre);
    }

    // The keyboard is a child of the dialog but also a member, so it is declared after the dialog:
    // it is destroyed first and takes itself off the dialog's children, which the dialog would
    // otherwise delete. The fields and the button are left for the dialog to delete.
    QDialog dialog;
    QLineEdit* line = nullptr;
    QPlainTextEdit* multi = nullptr;
    CKeyboardWnd keyboard;
    bool created = false;
};

TEST(KeyboardWndTest, EachLayoutHasItsKeys) {
    struct Case {
        int layout;
        // The key count need not be rows times columns: layout 0 counts its empty positions, 4 *
        // 14 = 56, while layouts 1 and 2 have one key less than their grid has cells, 39 of 40 and
        // 29 of 30.
        int rows, columns, keys;
        std::vector<std::pair<int, std::string>> labels;
    };
    const Case cases[] = {
        {0, 4, 14, 56,
         {{0, "`"}, {13, "Back"}, {14, "Tab"}, {27, "\\"}, {28, "Caps"}, {40, "Enter"}, {41, ""}, {42, ""},
          {43, "z"}, {53, "Space"}, {55, ""}}},
        {1, 4, 10, 39, {{0, "1"}, {10, "a"}, {35, "z"}, {36, "Space"}, {37, "Back"}, {38, "Caps"}}},
        {2, 3, 10, 29, {{0, "a"}, {25, "z"}, {26, "Space"}, {27, "Back"}, {28, "Caps"}}},
        {3, 4, 3, 12, {{0, "1"}, {8, "9"}, {9, ""}, {10, "0"}, {11, "Back"}}},
    };
    for (const Case& c : cases) {
        KeyboardDialog d(c.layout);
        ASSERT_TRUE(d.created) << c.layout;
        EXPECT_EQ(d.keyboard.Rows(), c.rows) << c.layout;
        EXPECT_EQ(d.keyboard.Columns(), c.columns) << c.layout;
        EXPECT_EQ(d.keyboard.KeyCount(), c.keys) << c.layout;
        for (const auto& [i, label] : c.labels) EXPECT_EQ(d.keyboard.Label(i), label) << c.layout << " key " << i;
    }
}

TEST(KeyboardWndTest, CreationNeedsALayoutAndAParent) {
    QWidget parent;
    for (int layout : {-1, 4}) {
        CKeyboardWnd keyboard;
        EXPECT_FALSE(keyboard.Create(QRect(0, 0, 100, 100), &parent, layout)) << layout;
    }
    CKeyboardWnd orphan;
    EXPECT_FALSE(orphan.Create(QRect(0, 0, 100, 100), nullptr, 0));
}

TEST(KeyboardWndTest, TouchesTypeIntoTheFocusedField) {
    struct Case {
        const char* name;
        int layout;
        bool multiLine;
        std::vector<std::string> touches;
        std::string typed;
        bool caps;
        bool password = false;
        int maxLength = 32767;
        bool readOnly = false;
    };
    const Case cases[] = {
        {"a masked field", 1, false, {"s", "3", "Back", "4"}, "s4", false, true},
        {"a field's length limit holds", 2, false, {"a", "b", "c", "d"}, "abc", false, false, 3},
        {"a read-only field takes nothing", 2, false, {"a", "Back"}, "", false, false, 32767, true},
        {"letters and digits", 1, false, {"1", "a", "b"}, "1ab", false},
        {"caps types the shifted set and nothing itself", 0, false, {"Caps", "A", "@", "Caps", "a"}, "A@a", false},
        {"caps stays on", 2, false, {"Caps", "X", "Y"}, "XY", true},
        {"back deletes the last character", 0, false, {"h", "i", "Back", "o"}, "ho", false},
        {"back on an empty field", 3, false, {"Back", "7"}, "7", false},
        {"space", 2, false, {"a", "Space", "b"}, "a b", false},
        {"an empty position types nothing", 3, false, {"1", "", "2"}, "12", false},
        {"tab and enter reach no one-line field", 0, false, {"a", "Tab", "Enter", "b"}, "ab", false},
        {"tab and enter in a multi-line field", 0, true, {"a", "Tab", "b", "Enter", "c"}, "a\tb\nc", false},
    };
    for (const Case& c : cases) {
        KeyboardDialog d(c.layout);
        if (c.multiLine) d.Focus(d.multi);
        if (c.password) d.line->setEchoMode(QLineEdit::Password);
        d.line->setMaxLength(c.maxLength);
        d.line->setReadOnly(c.readOnly);
        QWidget* const focused = QApplication::focusWidget();
        for (const std::string& label : c.touches) d.Touch(label);
        // text gives the characters themselves even when the field shows them masked.
        const QString text = c.multiLine ? d.multi->toPlainText() : d.line->text();
        EXPECT_EQ(text.toStdString(), c.typed) << c.name;
        EXPECT_EQ(d.keyboard.Caps(), c.caps) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), focused) << c.name << ": the focus moved";
        EXPECT_TRUE(d.dialog.isVisible()) << c.name << ": the dialog closed";
        EXPECT_EQ(d.dialog.result(), QDialog::Rejected) << c.name;
    }
}

TEST(KeyboardWndTest, OnlyAPointInsideAKeyTypes) {
    // 701 x 203: keys are 50 x 50 (kw 500, kh 507), so column x = 700 and
    // row y = 202 belong to no key; the last key of row 1 ends at 699.
    KeyboardDialog d(0, {701, 203});
    // The sizes kw and kh work as tenths of a pixel: 701 * 10 / 14 = 500 and 203 * 10 / 4 = 507.
    // Key 55 is in row 3, column 13, counted from 0, so its top is 3 * 507 / 10 = 152; its height
    // is cut to 50, which makes y = 201 its last row.
    EXPECT_EQ(d.keyboard.KeyRect(13), QRect(650, 0, 50, 50));
    EXPECT_EQ(d.keyboard.KeyRect(55), QRect(650, 152, 50, 50));
    struct Case {
        const char* name;
        QPoint point;
        std::string typed;
    };
    const Case cases[] = {
        {"last pixel of row 2's last key", {699, 60}, "\\"},
        {"right of row 1's last key", {700, 10}, ""},
        {"right of row 2's last key", {700, 60}, ""},
        {"below the last row", {100, 202}, ""},
        {"first pixel of the second row", {0, 50}, ""},  // Tab: no text in a one-line field
        {"first pixel of z", {50, 152}, "z"},
    };
    for (const Case& c : cases) {
        d.line->clear();
        d.Press(c.point);
        d.Release(c.point);
        EXPECT_EQ(d.line->text().toStdString(), c.typed) << c.name;
    }
    d.Press({700, 10});
    EXPECT_EQ(d.keyboard.Pressed(), -1);
    d.Release({700, 10});
}

TEST(KeyboardWndTest, DraggingMovesThePressedLookWithoutTyping) {
    KeyboardDialog d(0);
    const int q = d.Find("q"), w = d.Find("w");
    // A key types at the press, not at the release: q is in the field although the release comes
    // over w, and moving onto w types nothing.
    d.Press(d.keyboard.KeyRect(q).center());
    EXPECT_EQ(d.keyboard.Pressed(), q);
    d.Move(d.keyboard.KeyRect(w).center());
    EXPECT_EQ(d.keyboard.Pressed(), w);
    d.Release(d.keyboard.KeyRect(w).center());
    EXPECT_EQ(d.keyboard.Pressed(), -1);
    EXPECT_EQ(d.line->text().toStdString(), "q");

    // Dragging off the window leaves nothing pressed.
    d.Press(d.keyboard.KeyRect(q).center());
    // The point lies left of the dialog itself; the keyboard still gets the move, since Qt sends
    // mouse events to the widget that took the press until the release.
    d.Move({-20, -20});
    EXPECT_EQ(d.keyboard.Pressed(), -1);
    d.Release({-20, -20});

    // A release without a press changes nothing.
    d.Release(d.keyboard.KeyRect(w).center());
    EXPECT_EQ(d.keyboard.Pressed(), -1);
    EXPECT_EQ(d.line->text().toStdString(), "qq");
}

TEST(KeyboardWndTest, AQuickSecondTouchTypesTheKeyOnceMore) {
    KeyboardDialog d(1);
    const QPoint l = d.keyboard.KeyRect(d.Find("l")).center() + d.keyboard.contentsRect().topLeft();
    // Qt reports the second of two quick presses as a double click, not as a press, so the
    // keyboard has to treat both alike or the second l is lost.
    testsupport::TouchTwiceQuickly(d.keyboard, l);
    EXPECT_EQ(d.line->text().toStdString(), "ll");
    EXPECT_EQ(d.keyboard.Pressed(), -1);
}

TEST(KeyboardWndTest, EnterAndTabInTheDialogLeaveItOpenAndTheFocusInPlace) {
    KeyboardDialog d(0);
    // Enter would press the default OK button and Tab would move the focus if either key reached
    // the dialog.
    d.Touch("Enter");
    d.Touch("Tab");
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(QApplication::focusWidget(), d.line);
    EXPECT_EQ(d.keyboard.focusPolicy(), Qt::NoFocus);
}

TEST(KeyboardWndTest, KeysAreGreyWithAFrameThatSinksWhenPressed) {
    KeyboardDialog d(0);
    const int a = d.Find("a");
    // KeyRect is in client coordinates, while grab takes the whole widget, so the rectangle is
    // moved in by the border.
    const QRect r = d.keyboard.KeyRect(a).translated(d.keyboard.contentsRect().topLeft());
    d.Press(d.keyboard.KeyRect(a).center());
    const QImage pressed = d.keyboard.grab().toImage();
    EXPECT_EQ(pressed.pixel(r.topLeft()), qRgb(0, 0, 0));
    EXPECT_EQ(pressed.pixel(r.bottomRight()), qRgb(255, 255, 255));
    EXPECT_EQ(pressed.pixel(r.left() + 3, r.top() + 3), qRgb(0xC0, 0xC0, 0xC0));
    d.Release(d.keyboard.KeyRect(a).center());
    const QImage rest = d.keyboard.grab().toImage();
    EXPECT_EQ(rest.pixel(r.topLeft()), qRgb(255, 255, 255));
    EXPECT_EQ(rest.pixel(r.bottomRight()), qRgb(0, 0, 0));

    // An empty position draws nothing: the window's own background shows.
    const QRect empty = d.keyboard.KeyRect(41).translated(d.keyboard.contentsRect().topLeft());
    EXPECT_NE(rest.pixel(empty.center()), qRgb(0xC0, 0xC0, 0xC0));
}

TEST(KeyboardWndTest, DrawsEachLayoutForInspection) {
    struct Case {
        int layout;
        bool caps;
        QSize client;
    };
    // Layouts 1 to 3 get client areas that make 50 x 50 keys, such as 150 / 3 by 200 / 4 for
    // layout 3.
    for (const Case& c : {Case{0, false, {701, 203}}, Case{0, true, {701, 203}}, Case{1, false, {500, 200}},
                          Case{2, false, {500, 150}}, Case{3, false, {150, 200}}}) {
        KeyboardDialog d(c.layout, c.client);
        if (c.caps) d.Touch("Caps");
        const std::string file = "keys/keyboard-layout" + std::to_string(c.layout) + (c.caps ? "-caps" : "") + ".png";
        EXPECT_TRUE(d.keyboard.grab().save(QString::fromStdString(testsupport::ArtifactPath(file).string()))) << file;
    }
}

}  // namespace
