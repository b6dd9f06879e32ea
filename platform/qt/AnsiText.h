#pragma once
// The Qt edge of the system's text: stored texts hold Windows-1252 bytes, and
// text in the Symbol font's own encoding (Greek letters and mathematical signs
// on the byte values of Latin ones) is mapped to the Unicode characters it shows.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character a Windows-1252 byte stands for. The five byte values the
// code page leaves unassigned map to the C1 control of the same value.
char16_t AnsiToUnicode(uint8_t byte);

// The Windows-1252 byte for a Unicode character, or -1 when the code page has none.
int UnicodeToAnsi(char16_t ch);

// A whole ANSI string as Unicode.
QString AnsiToQString(std::string_view bytes);

// Unicode as ANSI bytes; a character the code page cannot hold becomes '?'.
std::string QStringToAnsi(const QString& text);

// The Unicode character that the Symbol font draws for a byte; bytes the font
// leaves empty give U+FFFD.
char16_t SymbolToUnicode(uint8_t byte);

// The Symbol-font byte that draws a Unicode character, or -1 when it has none.
int UnicodeToSymbol(char16_t ch);
