/*
 * Converts text both ways for the widgets; towards ANSI, each UTF-16 unit gives one byte, so a
 * surrogate pair gives two.
 */
#include "platform/qt/AnsiText.h"

#include "platform/Windows1252.h"

QString AnsiToQString(const std::string& ansi) {
    return QString::fromStdU16String(Windows1252ToUtf16(ansi));
}

std::string WidgetTextToAnsi(const QString& text) {
    std::string ansi;
    ansi.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        ansi.push_back(UnicodeToWindows1252(c.unicode()));
    return ansi;
}
