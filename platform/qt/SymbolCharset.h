#pragma once
// Text in a Symbol-charset font is stored in that font's own encoding: Greek
// letters and mathematical signs on the byte values of Latin ones. At the Qt
// edge it becomes the Unicode characters it shows.

#include <cstdint>

// The Unicode character that the Symbol font draws for a byte; bytes the font
// leaves empty give U+FFFD.
char16_t SymbolToUnicode(uint8_t byte);

// The Symbol-font byte that draws a Unicode character, or -1 when it has none.
int UnicodeToSymbol(char16_t ch);
