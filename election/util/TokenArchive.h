#pragma once
// A line of text as a sequence of tokens: quoted strings with backslash
// escapes ("O\'Neil") and decimal numbers with an optional sign. Between
// tokens a reader skips white space and commas. Used for the challenged
// voter's registration text of a ballot record and the lines of the card data
// file. Every misuse and every malformed token is the internal error.

#include <cstdint>
#include <optional>
#include <string>

class CTokenArchive {
public:
    // An empty archive that writes.
    CTokenArchive();
    // An archive that reads text from its start.
    explicit CTokenArchive(std::string text);

    bool IsStoring() const { return !m_cursor.has_value(); }

    // The whole text written (or being read).
    const std::string& GetText() const { return m_text; }

    // Appends the string as a quoted token, with no separator.
    void WriteString(const std::string& value);
    // Appends the number in decimal followed by one blank.
    void WriteUnsigned(std::uint32_t value);

    // The next token's text; a number token gives its digits (and sign).
    void ReadString(std::string& value);
    // The next token converted as a decimal integer: an optional sign, then
    // digits up to the first other character; a text without digits gives 0,
    // and a number beyond the 32-bit range gives the nearest limit.
    void ReadInt(std::int32_t& value);

private:
    std::string ReadToken();

    std::string m_text;
    std::optional<std::size_t> m_cursor;  // absent while writing
};

// The string as a quoted token: a double quote, every character (a double
// quote, single quote or backslash preceded by a backslash), a double quote.
std::string QuoteString(const std::string& value);
