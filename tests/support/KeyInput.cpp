/*
 * Sends key presses and releases into Qt for a shown window, PressKey one key at a time and
 * TypeKeys by calling it for each character.
 */
#include "KeyInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

// Qt's own entry for window-system key input (exported by QtGui; QtTest
// declares it the same way).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text, bool autorepeat, ushort count);
QT_END_NAMESPACE

namespace testsupport {

void PressKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWindow* handle = window.window()->windowHandle();
    Q_ASSERT_X(handle, "testsupport::PressKey", "the window must be shown");
    qt_handleKeyEvent(handle, QEvent::KeyPress, key, modifiers, text, false, 1);
    // Handles what the press set off before the release is sent.
    QCoreApplication::processEvents();
    qt_handleKeyEvent(handle, QEvent::KeyRelease, key, modifiers, text, false, 1);
    QCoreApplication::processEvents();
}

void TypeKeys(QWidget& window, const QString& text) {
    for (QChar c : text) {
        const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // Qt numbers letter keys by their capitals: "a" and "A" both send key 0x41, and the Shift
        // modifier and the text tell them apart.
        PressKey(window, c.toUpper().unicode(), shift, QString(c));
    }
}

}  // namespace testsupport
