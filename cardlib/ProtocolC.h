#pragma once
// The escape-command track reader (type 5): requests are ESC and a command
// letter; replies are STX, text, ETX. It reads track cards whose text is a
// row of separated fields; it cannot power a chip, carry card orders or
// write.
//
// Reply rules: the first byte must be STX, else the request fails; the text
// runs to ETX or to the first read that returns nothing (an answered request
// with the text so far: a reader that stays silent answers with an empty
// text); a read that fails makes the request fail; a text that begins with
// NAK fails. The text keeps at most 127 characters; the rest of a longer
// reply is read and dropped.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardlib/ReaderLine.h"

class CProtocolC {
public:
    explicit CProtocolC(std::int32_t handle) : m_line(handle) {}

    // One request and its reply. true when answered (text then holds it).
    // heard tells whether the reply began with STX (the reader is there).
    bool Request(char letter, std::string& text, bool* heard = nullptr);
    // Reads one more reply without a new request.
    bool ReadReply(std::string& text, bool* heard = nullptr);

    // The status query: 0, 234, 236, or -1 when the request failed.
    std::int32_t QueryStatus(char letter, std::string* text = nullptr);
    // Path flags from a status text.
    static std::uint8_t SwitchFlags(const std::string& text);
    std::int32_t Eject();
    // Lamps: indicator 0 is the ready lamp, 1 the busy lamp.
    void Lamp(int which, bool on);
    // 'T', 'A', 'E' when 'A' succeeded, 'R' when both did, then 'V': the
    // result is the parse of the state text, or -1 when 'V' failed.
    std::int32_t Initialise();
    std::int32_t Close();

    // Reads the track card into the 128 bytes of data as a 37-byte card
    // record: 0, 234 or 236 (no card), 231 (a request failed: the card was
    // ejected; or the text is not a card record). A text of fewer than 7
    // fields throws the internal error (the busy lamp stays on).
    std::int32_t ReadTrackCard(std::uint8_t* data);

    // Card present (0) when column 4 is '1' or columns 8, 7, 6 are '0', '1',
    // '1'; otherwise 236 when column 1 is '1', else 234.
    static std::int32_t EscParseStatus(const std::string& text);

    // A reply as read: STX, text, ETX (or what came of it). Returns whether
    // the request counts as answered, with the text (at most 127 characters).
    static bool ParseEscReply(const std::uint8_t* bytes, std::size_t length, bool readFailed, std::string& text);

    // The card record built from a track text: 0, or 231 when field 0 is not
    // "M0". Fewer than 7 fields throw the internal error. data: 128 bytes.
    static std::int32_t ParseTrackText(const std::string& text, std::uint8_t* data);

private:
    CReaderLine m_line;
};
