#pragma once
// The exception of the socket and serial-line layer. It carries one error
// code: a system code (errno values arrive as the Winsock codes of the same
// meaning, see platform/SystemError.h), a Winsock code, or one of the
// system's own codes below, and turns it into a text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exception.h"

class CIOException : public CException {
public:
    // The system's own codes.
    enum : std::uint32_t {
        kLostDSR = 0xC0000001u,
        kRTSInFrame = 0xC0000002u,
        kAborted = 0xC0000003u,      // the abort event was signalled during a wait
        kDisconnected = 0xC0000004u,
        kTimeout = 0xC0000005u,      // a wait ran out
        kBadConnect = 0xC0000006u,
        kFailedWrite = 0xC0000007u,  // a write sent nothing
        kFailedRead = 0xC0000008u,   // a read got nothing: the peer closed
    };

    // Stores the code and makes it the thread's last error.
    explicit CIOException(std::uint32_t code);
    // Takes the code from the thread's last error.
    CIOException();

    std::uint32_t GetErrorCode() const { return m_code; }

    // Copies the table text of the code, cut to size - 1 characters and
    // terminated; its length, or -1 when the table has no text for it.
    int LookupErrorText(char* buffer, std::size_t size) const;
    // The table text; else the system's text for the code; else
    // "Unknown Error %d". Always true.
    bool GetErrorMessage(char* buffer, std::size_t maxChars, unsigned* helpContext = nullptr) const override;
    std::string GetMessage() const override;
    // Shows the text (up to 1023 characters) in a box without owner captioned
    // "IO Error", with the error icon added to type; the box's result.
    int ReportError(unsigned type = 0, unsigned messageId = 0) const;

private:
    std::uint32_t m_code;
};
