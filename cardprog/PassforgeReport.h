#pragma once
// How the tool shows a failure that ends a command: the exception's text in a
// message box captioned with the tool's name, as the class library's default
// report does.

#include <string>

class CException;

inline constexpr const char* kPassforgeCaption = "Passforge";

void ReportException(const CException& e);
