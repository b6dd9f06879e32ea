#include <gtest/gtest.h>

#include "platform/MessageBox.h"

// With no presenter installed nobody can answer: a box takes its first button,
// but a retry box must give up, or a caller that retries until told otherwise
// would loop for ever.
TEST(MessageBox, UnattendedAnswers) {
    SetMessageBoxPresenter({});
    const struct {
        unsigned style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO, IDYES},
        {MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformMessageBox("text", "caption", c.style), c.answer) << "style " << c.style;
}
