#pragma once
// Touches on the terminal's screens, delivered as the display server
// delivers them (TouchInput.h): at a display element's centre, on a key of a
// key grid, on a push button or a check box's box.

#include <QPoint>
#include <string>

#include "TouchInput.h"
#include "ballot/ElementRect.h"

class CKeyGrid;
class QWidget;

namespace day {

inline QPoint Centre(const RECT& r) {
    return r.ToQRect().center();
}

// Touches a button, or a check box on its box.
void TouchControl(QWidget* control);

// Types text on the key grid of a dialog, a letter a touch; a letter that
// repeats the one before is touched again soon after, as a hand does.
void TypeOnKeyGrid(QWidget& dialog, const CKeyGrid& grid, const std::string& text);

}  // namespace day
