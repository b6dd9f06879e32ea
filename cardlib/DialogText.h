#pragma once
// Texts typed into the library's dialogs as the ANSI bytes stored on cards,
// and fixed-width card fields filled from them.

#include <QString>
#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/Windows1252.h"

inline std::string DialogTextToAnsi(const QString& text) {
    std::string bytes;
    for (QChar c : text)
        bytes.push_back(UnicodeToWindows1252(c.unicode()));
    return bytes;
}

// The first N bytes of text, NUL-padded to N.
template <std::size_t N>
void FillField(char (&field)[N], const std::string& text) {
    std::fill(field, field + N, '\0');
    std::copy_n(text.data(), std::min(N, text.size()), field);
}
