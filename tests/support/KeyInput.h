#pragma once
// Keys delivered as a display server delivers them: through Qt's
// window-system interface to the window that has the keyboard, which hands
// them to its focus widget, shortcuts and default buttons included. A test
// that sends a key event straight to a widget skips that path.
//
// The window must be shown and active.

#include <QString>
#include <Qt>

class QWidget;

namespace testsupport {

// Presses and releases one key; `text` is what the key types ("" for
// keys that type nothing).
void PressKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

// Types the text a character at a time.
void TypeKeys(QWidget& window, const QString& text);

}  // namespace testsupport
