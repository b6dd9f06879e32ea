/*
 * Checks how an error code becomes text: from a fixed table, from the system for codes built on
 * errno, or as "Unknown Error" with the number. Codes also travel through the thread's last error,
 * which constructing a CIOException with a code sets and constructing one without a code reads.
 * The remaining tests cover short buffers and the message box.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "election/util/APPException.h"
#include "election/util/IOException.h"
#include "platform/MessageBox.h"
#include "platform/SystemError.h"

TEST(IOException, TextsComeFromTheTableTheSystemOrTheUnknownText) {
    struct Case {
        std::uint32_t code;
        std::string text;
    };
    // Unknown codes are printed as signed numbers: 0xC0000009 is 3221225481, and subtracting
    // 4294967296 gives -1073741815.
    const std::vector<Case> cases = {
        {10061, "Connection refused"},
        {10004, "Interrupted system call"},
        {11004, "Valid name, no data record of requested type"},
        {CIOException::kLostDSR, "Lost DSR"},
        {CIOException::kAborted, "Aborted"},
        {CIOException::kTimeout, "Timeout"},
        {CIOException::kFailedWrite, "Failed write"},
        {CIOException::kFailedRead, "Failed read"},
        {2102, "Unknown Error 2102"},
        {2999, "Unknown Error 2999"},
        {ErrorCodeFromErrno(ENOENT), std::strerror(ENOENT)},
        {0x20000000u, "Unknown Error 536870912"},
        {0xC0000009u, "Unknown Error -1073741815"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const CIOException e(c.code);
        EXPECT_EQ(CaughtErrorText(e), c.text);
        EXPECT_EQ(e.GetMessage(), c.text);
    }
}

TEST(IOException, ErrnoValuesTakeTheWinsockCodesOfTheSameMeaning) {
    // Both ECONNRESET and EPIPE map to 10054, so the mapping cannot be reversed. ENOENT has no
    // counterpart in the table and is offset by kErrnoCodeBase.
    const std::vector<std::pair<int, std::uint32_t>> cases = {
        {ECONNREFUSED, 10061}, {ECONNRESET, 10054}, {EPIPE, 10054}, {ETIMEDOUT, 10060},
        {EHOSTUNREACH, 10065}, {EAGAIN, 10035},     {ENOTSOCK, 10038}, {ENOENT, kErrnoCodeBase + ENOENT},
    };
    for (const auto& [error, code] : cases)
        EXPECT_EQ(ErrorCodeFromErrno(error), code) << error;
    // The value passes from errno to the last error as 10061, where the default constructor picks
    // it up.
    errno = ECONNREFUSED;
    SetLastErrorFromErrno();
    EXPECT_EQ(CIOException().GetMessage(), "Connection refused");
}

TEST(IOException, CodeBecomesTheThreadsLastError) {
    const CIOException timeout(CIOException::kTimeout);
    EXPECT_EQ(GetLastError(), CIOException::kTimeout);
    EXPECT_EQ(CIOException().GetErrorCode(), CIOException::kTimeout);
}

TEST(IOException, LookupCutsTheTableTextToTheBuffer) {
    char buffer[8];
    // Eight bytes hold seven characters and the terminating zero, and the result counts the
    // characters without the zero. A code without a text gives -1.
    EXPECT_EQ(CIOException(10061).LookupErrorText(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Connect");
    EXPECT_EQ(CIOException(2102).LookupErrorText(buffer, sizeof buffer), -1);
    char small[16];
    EXPECT_TRUE(CIOException(0x20000000u).GetErrorMessage(small, sizeof small));
    // "Unknown Error 5" is 15 characters, which with the zero fills the 16 bytes; the rest of
    // 536870912 is cut off.
    EXPECT_STREQ(small, "Unknown Error 5");
}

TEST(IOException, ReportErrorShowsTheTextCaptionedIOError) {
    std::string shown;
    unsigned style = 0;
    SetMessageBoxPresenter([&](const std::string& text, const std::string& caption, unsigned s) {
        shown = caption + ": " + text;
        style = s;
        return IDRETRY;
    });
    EXPECT_EQ(CIOException(CIOException::kAborted).ReportError(MB_RETRYCANCEL), IDRETRY);
    // The presenter holds references to this test's local variables, so it has to be removed
    // before they go out of scope.
    SetMessageBoxPresenter({});
    EXPECT_EQ(shown, "IO Error: Aborted");
    // The caller passes only the buttons; ReportError adds the error icon itself.
    EXPECT_EQ(style, static_cast<unsigned>(MB_RETRYCANCEL | MB_ICONERROR));
}
