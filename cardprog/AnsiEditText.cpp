/*
 * Converts one UTF-16 unit at a time, so a surrogate pair yields two characters.
 */
#include "cardprog/AnsiEditText.h"

#include "platform/Windows1252.h"

std::string QStringToAnsi(const QString& text) {
    std::string ansi;
    ansi.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        ansi.push_back(UnicodeToWindows1252(c.unicode()));
    return ansi;
}
