#pragma once
// Widget texts as the tool's ANSI (Windows-1252) strings; a character the
// code page lacks becomes '?', which matches no key.

#include <QString>
#include <string>

std::string QStringToAnsi(const QString& text);
