#pragma once
// The application exception and the system's assertion.

#include <string>

#include "platform/Exception.h"

class CAPPException : public CException {
public:
    explicit CAPPException(std::string message) : m_message(std::move(message)) {}

    std::string GetMessage() const override { return m_message; }

    // Shows the message in a box without owner, captioned "Exception", with
    // the error icon added to the given style; returns the box's result.
    int ReportError(unsigned type = 0, unsigned messageId = 0) const;

    [[noreturn]] void ThrowAPPException() const { throw *this; }

private:
    std::string m_message;
};

// Throws CAPPException("Internal Error"). Called wherever a consistency check
// fails: a bad argument, a broken invariant, a length that does not fit, a
// platform call that must not fail.
[[noreturn]] void ThrowInternalError();

// The catch-and-report convention: the exception's text as a handler fetches
// it, through GetErrorMessage into a buffer of 256 characters with the given
// maximum (255 in most handlers, 254 in some).
std::string CaughtErrorText(const CException& e, std::size_t maxChars = 255);
