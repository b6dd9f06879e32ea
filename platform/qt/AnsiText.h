#pragma once
// Stored texts are ANSI (Windows-1252) bytes; widgets show Unicode. This
// converts at the Qt edge only.

#include <QString>
#include <string>

QString AnsiToQString(const std::string& ansi);

// A widget's text as ANSI bytes; a character the code page lacks becomes '?'.
std::string WidgetTextToAnsi(const QString& text);
