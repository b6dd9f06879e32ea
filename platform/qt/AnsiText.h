#pragma once
// Stored texts are ANSI (Windows-1252) bytes; widgets show Unicode. These
// convert at the Qt edge only.

#include <QString>
#include <string>

QString AnsiToQString(const std::string& ansi);
// Characters without a Windows-1252 byte become '?'.
std::string QStringToAnsi(const QString& text);
