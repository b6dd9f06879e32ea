#pragma once
// Typing a character into the field that has the keyboard focus, as text
// rather than as a key press, so an on-screen keyboard behaves like a
// typist and not like a key: Enter and Tab press no default button and move
// no focus, and a one-line field takes no control character (it would store
// a tab or a line break in a one-line setting).
//
// Characters are ANSI bytes. Backspace deletes as the field's own Backspace
// does; carriage return and tab reach only multi-line fields, as a line break
// and a tab; other control characters reach no field.

class QWidget;

// Types c into target; false when target takes no text (nothing happens).
bool TypeCharInto(QWidget* target, char c);

// Types c into the application's focus widget, if there is one.
bool TypeCharIntoFocus(char c);
