/*
 * Checks how the application's exceptions hand over their text: through CaughtErrorText, through
 * GetErrorMessage with a limited buffer, and through ReportError, whose message box a substitute
 * presenter catches. The last test reads the version record and checks that it is filled in.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "election/util/APPException.h"
#include "election/util/AppVersion.h"
#include "platform/MessageBox.h"

TEST(APPException, InternalErrorCarriesItsText) {
    try {
        ThrowInternalError();
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(CaughtErrorText(e), "Internal Error");
    }
}

TEST(APPException, GetErrorMessageCutsToTheMaximum) {
    CAPPException e(std::string(300, 'x'));
    char buffer[256];
    std::memset(buffer, '#', sizeof(buffer));
    unsigned help = 77;
    // The maximum counts the terminating null: of 300 characters, a limit of 255 leaves 254.
    // CaughtErrorText follows the same rule below, 254 giving 253. The help context is left
    // untouched.
    EXPECT_TRUE(e.GetErrorMessage(buffer, 255, &help));
    EXPECT_EQ(std::strlen(buffer), 254u);
    EXPECT_EQ(help, 77u);
    EXPECT_EQ(CaughtErrorText(e, 254).size(), 253u);
}

TEST(APPException, ReportErrorShowsCaptionExceptionWithErrorIcon) {
    std::string text, caption;
    unsigned style = 0;
    SetMessageBoxPresenter([&](const std::string& t, const std::string& c, unsigned s) {
        text = t;
        caption = c;
        style = s;
        return IDCANCEL;
    });
    EXPECT_EQ(CAPPException("Disk full").ReportError(MB_OKCANCEL), IDCANCEL);
    // The presenter refers to locals of this test, so it is removed before they go out of scope.
    SetMessageBoxPresenter({});
    EXPECT_EQ(text, "Disk full");
    EXPECT_EQ(caption, "Exception");
    EXPECT_EQ(style, unsigned(MB_OKCANCEL | MB_ICONERROR));
}

TEST(AppVersion, FileVersionCarriesMajorAndMinor) {
    CAppVersion version;
    ReadAppVersion(version);
    EXPECT_EQ(version.fixedInfo.dwSignature, 0xFEEF04BDu);
    EXPECT_NE(version.fixedInfo.dwFileVersionMS, 0u);
    EXPECT_FALSE(version.productName.empty());
    EXPECT_FALSE(version.legalNotice.empty());
}
