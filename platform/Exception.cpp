/*
 * Turns an exception's message into a bounded C string or a what() pointer.
 */
#include "platform/Exception.h"

#include <cstring>

void CopyErrorText(const std::string& text, char* buffer, std::size_t maxChars) {
    if (!buffer || maxChars == 0)
        return;
    std::size_t length = text.size() < maxChars - 1 ? text.size() : maxChars - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

bool CException::GetErrorMessage(char* buffer, std::size_t maxChars, unsigned*) const {
    CopyErrorText(GetMessage(), buffer, maxChars);
    return true;
}

const char* CException::what() const noexcept {
    try {
        // Kept in a member so that the returned pointer outlives this call; the next call
        // overwrites it.
        m_what = GetMessage();
    } catch (...) {
        return "exception";
    }
    return m_what.c_str();
}
