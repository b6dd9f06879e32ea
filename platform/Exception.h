#pragma once
// The base of every failure the system reports: the stand-in for the class
// library's exception class. Exceptions are thrown by value and caught by
// reference; a handler fetches the text with GetErrorMessage.

#include <cstddef>
#include <exception>
#include <string>

class CException : public std::exception {
public:
    ~CException() override = default;

    // Copies the message into buffer, cut so that the text and its terminator
    // fit into maxChars. The help context is left untouched. Returns true when
    // there is a message.
    virtual bool GetErrorMessage(char* buffer, std::size_t maxChars, unsigned* helpContext = nullptr) const;

    // The whole message text.
    virtual std::string GetMessage() const = 0;

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// Copies text into a caller's buffer of maxChars characters, terminator
// included (the rule every GetErrorMessage follows).
void CopyErrorText(const std::string& text, char* buffer, std::size_t maxChars);
