#pragma once
// The platform's message box: style bits and results as the windowing layer
// defines them, and a replaceable presenter. Code without windows calls
// PlatformMessageBox; the Qt layer installs a presenter that shows a real box.

#include <functional>
#include <string>

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_SETFOREGROUND = 0x10000,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

using MessageBoxPresenter = std::function<int(const std::string& text, const std::string& caption, unsigned style)>;

// Shows text in a box with the given caption and style; returns the ID of the
// button pressed. Without a presenter the text goes to standard error and the
// result is the box's first button (a retry box gives up with Cancel).
int PlatformMessageBox(const std::string& text, const std::string& caption, unsigned style);

// Replaces the presenter (an empty function restores the default).
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
