#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_presenterMutex;
MessageBoxPresenter g_presenter;

// With nobody to answer, a box takes its first button, except that a retry
// box gives up: retrying unattended would ask again for ever.
int UnattendedAnswer(unsigned style) {
    switch (style & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}
}  // namespace

int PlatformMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    MessageBoxPresenter presenter;
    {
        std::lock_guard<std::mutex> lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter)
        return presenter(text, caption, style);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return UnattendedAnswer(style);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}
