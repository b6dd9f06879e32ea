#include "platform/qt/AnsiText.h"

#include "platform/Windows1252.h"

QString AnsiToQString(const std::string& ansi) {
    return QString::fromStdU16String(Windows1252ToUtf16(ansi));
}
