/*
 * Sends one character to a widget as an input method would, with Backspace as the exception: that
 * goes as a key press and release. TypeCharInto first checks that the target takes text, then
 * sorts the character.
 */
#include "ballot/keys/TypedText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include "platform/qt/AnsiText.h"

namespace {

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kCarriageReturn = 13;

bool IsMultiLine(QWidget* target) {
    return (target->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine) != 0;
}

// Qt text fields set this attribute while they can be edited; a button does not have it, so typing
// at one does nothing.
bool TakesText(QWidget* target) {
    return target->testAttribute(Qt::WA_InputMethodEnabled) && target->isEnabled();
}

// Committed text replaces the field's selection, as ordinary typing does.
void Commit(QWidget* target, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// A Backspace key press deletes the selection or the character before the
// cursor in every text field; it presses no button and moves no focus.
void DeleteBack(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

bool TypeCharInto(QWidget* target, char c) {
    if (!target || !TakesText(target)) return false;
    if (c == kBackspace) {
        DeleteBack(target);
        return true;
    }
    if (c == kCarriageReturn || c == kTab) {
        // Refused in a one-line field before anything is sent.
        if (!IsMultiLine(target)) return false;
        Commit(target, c == kTab ? QStringLiteral("\t") : QStringLiteral("\n"));
        return true;
    }
    // The cast matters where char is signed: byte 0xE9 would be -23 and be refused as a control
    // character.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    Commit(target, AnsiToQString(std::string(1, c)));
    return true;
}

bool TypeCharIntoFocus(char c) { return TypeCharInto(QApplication::focusWidget(), c); }
