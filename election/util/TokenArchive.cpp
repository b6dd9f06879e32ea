/*
 * Writes and reads a text of quoted strings and decimal numbers. The constructor fixes the
 * direction: with a cursor the archive reads, without one it appends. Both readers take their
 * token from ReadToken, which moves the cursor on, so values must be read in the order they were
 * written.
 */
#include "election/util/TokenArchive.h"

#include <algorithm>
#include <limits>

#include "election/util/APPException.h"

namespace {

// A token is read into a buffer of 256 characters, terminator included.
constexpr std::size_t kMaxTokenLength = 255;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

CTokenArchive::CTokenArchive() = default;

CTokenArchive::CTokenArchive(std::string text) : m_text(std::move(text)), m_cursor(0) {}

void CTokenArchive::WriteString(const std::string& value) {
    if (!IsStoring())
        ThrowInternalError();
    m_text += QuoteString(value);
}

void CTokenArchive::WriteUnsigned(std::uint32_t value) {
    if (!IsStoring())
        ThrowInternalError();
    m_text += std::to_string(value);
    // The blank keeps neighbouring numbers apart: 12 and 34 become "12 34 ", not "1234". Strings
    // need none, as their quotes delimit them.
    m_text += ' ';
}

void CTokenArchive::ReadString(std::string& value) {
    if (IsStoring())
        ThrowInternalError();
    value = ReadToken();
}

void CTokenArchive::ReadInt(std::int32_t& value) {
    if (IsStoring())
        ThrowInternalError();
    const std::string token = ReadToken();
    std::size_t pos = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+'))
        ++pos;
    // Accumulated as a negative number so that the lowest 32-bit value fits.
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    std::int64_t number = 0;
    // Stopping at one below the lowest value keeps the 64-bit number from overflowing on a long
    // token, yet still marks it as out of range. "2147483648" gathers as -2147483648, is negated
    // and then clamped to 2147483647.
    for (; pos < token.size() && IsDigit(token[pos]); ++pos)
        number = std::max(number * 10 - (token[pos] - '0'), kLow - 1);
    if (!negative)
        number = -number;
    value = static_cast<std::int32_t>(std::clamp<std::int64_t>(number, kLow, std::numeric_limits<std::int32_t>::max()));
}

std::string CTokenArchive::ReadToken() {
    // A reference, so every step moves the archive's own cursor. It exists only while reading,
    // which both callers check first.
    std::size_t& pos = *m_cursor;
    while (pos < m_text.size() && IsSeparator(m_text[pos]))
        ++pos;
    // Reading past the last token is an error, not an empty token; an empty string must stand as
    // "".
    if (pos >= m_text.size())
        ThrowInternalError();
    std::string token;
    const char first = m_text[pos];
    if (first == '"') {
        ++pos;
        for (;;) {
            if (pos >= m_text.size())
                ThrowInternalError();  // no closing quote
            char c = m_text[pos++];
            if (c == '"')
                break;
            // The character after a backslash is taken as it is, so \" does not end the token and
            // \n gives the letter n.
            if (c == '\\') {
                if (pos >= m_text.size())
                    ThrowInternalError();
                c = m_text[pos++];
            }
            // Counts characters after unescaping; the 255th is still accepted and the 256th
            // throws.
            if (token.size() == kMaxTokenLength)
                ThrowInternalError();
            token += c;
        }
    } else if (IsDigit(first) || first == '+' || first == '-') {
        // A sign without digits is still a token, which ReadInt turns into 0.
        token += first;
        ++pos;
        while (pos < m_text.size() && IsDigit(m_text[pos])) {
            if (token.size() == kMaxTokenLength)
                ThrowInternalError();
            token += m_text[pos++];
        }
    } else {
        ThrowInternalError();
    }
    return token;
}

std::string QuoteString(const std::string& value) {
    std::string quoted;
    // Room for the worst case, in which every character is escaped, plus the two quotes.
    quoted.reserve(value.size() * 2 + 2);
    quoted += '"';
    for (const char c : value) {
        if (c == '"' || c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}
