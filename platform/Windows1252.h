#pragma once
// Windows-1252, the code page of every stored text, and Unicode.

#include <cstdint>
#include <string>

// The Unicode character of a Windows-1252 byte. The five bytes the code page
// leaves undefined stand for the control characters of the same value.
char16_t Windows1252ToUnicode(std::uint8_t byte);

// The Windows-1252 byte of a Unicode character; '?' where the code page has none.
char UnicodeToWindows1252(char16_t character);

std::u16string Windows1252ToUtf16(const std::string& bytes);
