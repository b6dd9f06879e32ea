/*
 * Drives the track reader with two-byte escape requests and interprets its text replies by column
 * or by field. Request sends a letter and ReadReply collects the answer, which ParseEscReply
 * accepts or rejects. ReadTrackCard joins the pieces: it asks for the card state, lights the busy
 * lamp, fetches the track text and has ParseTrackText repack it as a card record. Callers thus
 * receive the same record layout as from a chip card.
 */
#include "cardlib/ProtocolC.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cardlib/CardRecord.h"
#include "election/util/APPException.h"

namespace {
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr std::size_t kTextChars = 127;
// STX, 127 characters and ETX; longer replies are read and dropped.
constexpr std::size_t kRawReply = kTextChars + 2;

// A column past the end yields NUL, which equals none of the characters tested for. Short and
// empty texts therefore read as flags not set instead of running out of bounds.
char Column(const std::string& text, std::size_t column) {
    return column < text.size() ? text[column] : '\0';
}

// A decimal number with optional leading blanks and sign, held to the
// 32-bit range; 0 or no number stands for "none" (-1).
std::int32_t LevelField(const std::string& field) {
    // strtoll stops at the first character that is not part of the number. So "12" gives 12, "0",
    // "" and "abc" give -1, and "99999999999" is held to 2147483647.
    long long value = std::strtoll(field.c_str(), nullptr, 10);
    value = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
    return value == 0 ? -1 : static_cast<std::int32_t>(value);
}
}  // namespace

bool CProtocolC::ParseEscReply(const std::uint8_t* bytes, std::size_t length, bool readFailed, std::string& text) {
    text.clear();
    if (length == 0)
        return !readFailed;  // silence is an answered, empty reply
    if (bytes[0] != kStx)
        return false;
    std::size_t i = 1;
    // The scan goes on past 127 characters without storing them, so that it still finds the ETX of
    // a long reply.
    for (; i < length && bytes[i] != kEtx; ++i) {
        if (text.size() < kTextChars)
            text.push_back(static_cast<char>(bytes[i]));
    }
    // A reply cut off by a failed read, not by ETX or quiet, fails.
    if (i == length && readFailed)
        return false;
    // Only NAK is turned down; a text starting with ACK is accepted, and ReadTrackCard relies on
    // that.
    return text.empty() || text[0] != kNak;
}

bool CProtocolC::ReadReply(std::string& text, bool* heard) {
    std::uint8_t raw[kRawReply];
    std::size_t received = 0;
    bool failed = false;
    const std::int32_t result = m_line.Receive(raw, sizeof raw, received, kEtx, &failed);
    if (heard)
        *heard = result == 0 && received > 0 && raw[0] == kStx;
    // On an error nothing in raw is used. The zero length makes the failed flag alone decide
    // whether this counts as silence or as a failed request.
    if (result != 0)
        return ParseEscReply(raw, 0, failed, text);
    // received can exceed the buffer, so it must be cut back before parsing. The planted ETX takes
    // the place of the last stored byte, index 128, leaving STX and 127 characters before it.
    if (received > sizeof raw) {
        // Past the buffer: the text keeps its first 127 characters.
        raw[sizeof raw - 1] = kEtx;
        received = sizeof raw;
    }
    return ParseEscReply(raw, received, failed, text);
}

bool CProtocolC::Request(char letter, std::string& text, bool* heard) {
    text.clear();
    // Set before sending, so the caller has a valid value even when Send fails.
    if (heard)
        *heard = false;
    const std::uint8_t request[] = {kEsc, static_cast<std::uint8_t>(letter)};
    if (m_line.Send(request, sizeof request) != 0)
        return false;
    return ReadReply(text, heard);
}

std::int32_t CProtocolC::EscParseStatus(const std::string& text) {
    // Card present is tested first and wins over column 1. An empty text, as from a silent reader,
    // ends as 234.
    if (Column(text, 4) == '1' || (Column(text, 8) == '0' && Column(text, 7) == '1' && Column(text, 6) == '1'))
        return 0;
    return Column(text, 1) == '1' ? 236 : 234;
}

std::int32_t CProtocolC::QueryStatus(char letter, std::string* out) {
    std::string text;
    if (!Request(letter, text))
        return -1;
    // Written only for an answered request; after -1 the caller's string is unchanged.
    if (out)
        *out = text;
    return EscParseStatus(text);
}

std::uint8_t CProtocolC::SwitchFlags(const std::string& text) {
    // The flags start all set and a '1' in the text clears bits: column 8 clears 0x01 and 0x08,
    // column 7 clears 0x02, column 6 clears 0x04. All three together give 0xF0.
    std::uint8_t flags = 0xFF;
    if (Column(text, 8) == '1')
        flags = 0xF6;
    if (Column(text, 7) == '1')
        flags &= ~0x02;
    if (Column(text, 6) == '1')
        flags &= ~0x04;
    return flags;
}

std::int32_t CProtocolC::Eject() {
    std::string state;
    const bool answered = Request('V', state);
    // The eject request is left out only when the state was read and shows 'A' in column 0 and '1'
    // in column 11. If the state is unknown it is sent anyway, and the result is 0 in every case.
    if (!answered || !(Column(state, 0) == 'A' && Column(state, 11) == '1')) {
        std::string ignored;
        Request('E', ignored);
    }
    return 0;
}

void CProtocolC::Lamp(int which, bool on) {
    // Busy off and ready on are the same request, 'Y', so switching the busy lamp off also asks
    // for the ready state.
    const char letter = which == 0 ? (on ? 'Y' : 'Z') : (on ? 'X' : 'Y');
    std::string ignored;
    Request(letter, ignored);
}

std::int32_t CProtocolC::Initialise() {
    std::string text;
    Request('T', text);
    const bool a = Request('A', text);
    // The short circuit keeps 'E' from being sent after a failed 'A'. Each request overwrites
    // text; only success or failure counts until the final query.
    const bool e = a && Request('E', text);
    if (a && e)
        Request('R', text);
    return QueryStatus('V');
}

std::int32_t CProtocolC::Close() {
    std::string ignored;
    return Request('D', ignored) ? 0 : -200;
}

std::int32_t CProtocolC::ParseTrackText(const std::string& text, std::uint8_t* data) {
    // Fields are found by position, so empty ones between separators are kept. "M0^V^123^1^2^3^4"
    // gives 7 fields: type 1, ID 123, levels 1, 2 and 3, party 4.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '%' || c == '^' || c == '?')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    // A separator that ends the text ends the last field; it opens none.
    if (!text.empty() && (text.back() == '%' || text.back() == '^' || text.back() == '?'))
        fields.pop_back();
    // The count is checked before the "M0" mark, so a short text throws even if it is no card
    // record at all. The fixed indexes up to 6 below depend on it.
    if (fields.size() < 7)
        ThrowInternalError();
    if (fields[0] != "M0")
        return 231;

    CCardRecord record;
    // Only the first letter counts, and only in upper case; an empty or unknown type becomes 0.
    record.Type = fields[1].empty() ? 0 : fields[1][0] == 'V' ? 1 : fields[1][0] == 'A' ? 4 : 0;
    // Text longer than the field is cut to its width, and no terminator is added.
    std::memcpy(record.ID, fields[2].data(), std::min<std::size_t>(fields[2].size(), sizeof record.ID));
    record.Level1 = LevelField(fields[3]);
    record.Level2 = LevelField(fields[4]);
    record.Level3 = LevelField(fields[5]);
    record.Party = LevelField(fields[6]);
    // The PIN and access level fields are optional. The level is stored as its character code, so
    // '1' becomes 0x31.
    if (fields.size() > 7)
        std::memcpy(record.PIN, fields[7].data(), std::min<std::size_t>(fields[7].size(), sizeof record.PIN));
    if (fields.size() > 8)
        record.ByAccLevel = fields[8].empty() ? 0 : static_cast<std::uint8_t>(fields[8][0]);
    // Clears the whole 128 bytes, so whatever Pack does not write is zero.
    std::memset(data, 0, 128);
    record.Pack(data);
    return 0;
}

std::int32_t CProtocolC::ReadTrackCard(std::uint8_t* data) {
    std::string text;
    bool answered = Request('S', text);
    // An ACK only acknowledges the request; the state text follows as a second reply, which must
    // be read without sending anything.
    if (answered && !text.empty() && text[0] == kAck)
        answered = ReadReply(text);
    if (!answered) {
        Eject();
        return 231;
    }
    const std::int32_t status = EscParseStatus(text);
    // With no card present there is nothing to eject, and the lamp has not been lit yet.
    if (status != 0)
        return status;

    Lamp(1, true);
    std::string track;
    if (!Request('I', track)) {
        Lamp(1, false);
        Eject();
        return 231;
    }
    // A 231 from here means the text was not a card record. Unlike a failed request, it is not
    // followed by an eject.
    const std::int32_t result = ParseTrackText(track, data);
    Lamp(1, false);
    return result;
}
