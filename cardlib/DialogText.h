#pragma once
// Fixed-width card fields filled from the ANSI texts typed into the
// library's dialogs (WidgetTextToAnsi in platform/qt/AnsiText.h).

#include <algorithm>
#include <cstddef>
#include <string>

// The first N bytes of text, NUL-padded to N.
template <std::size_t N>
void FillField(char (&field)[N], const std::string& text) {
    std::fill(field, field + N, '\0');
    std::copy_n(text.data(), std::min(N, text.size()), field);
}
