#pragma once
// A status or question text of the transfer dialogs, built from one of their
// fixed printf patterns and outside values (host names, file names, errors)
// of any length: nothing is cut short.

#include <string>

std::string FormatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
