/*
 * Builds a binary frame for each command, spells it out as hexadecimal text for the reader line
 * and decodes the text that comes back. Request does both directions and leaves the decoded bytes
 * in a Reply, whose framed flag tells callers whether out-values may be taken. Simple is for
 * commands that need just the status; the others pass the Reply to a Take function, which checks
 * the length again before copying. Status and out-values are separate: a reply with an error
 * status can still deliver its bytes.
 */
#include "cardlib/ProtocolB.h"

#include <cstring>

namespace {
constexpr std::size_t kFrameBuffer = 128;
constexpr std::size_t kTextBuffer = 256;
constexpr std::uint8_t kEtx = 0x03;
constexpr char kHex[] = "0123456789ABCDEF";

std::uint8_t Xor(const std::uint8_t* bytes, std::size_t size) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < size; ++i)
        x ^= bytes[i];
    return x;
}

// Upper-case hexadecimal digits only; anything else counts as 0.
std::uint8_t Nibble(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    return 0;
}
}  // namespace

// Only 0x00 means success, and a byte not listed becomes -390. Codes with the top bit set, such as
// 0xA0, do reach this switch: the error bit that ParseReply tests is in the reply's first byte,
// not in the status byte.
std::int32_t CProtocolB::HexStatusToError(std::uint8_t status) {
    switch (status) {
    case 0x00: return 0;
    case 0x10: return 236;
    case 0x11: return 237;
    case 0x12: return 238;
    case 0x13: return 239;
    case 0x14: return 240;
    case 0x15: return 241;
    case 0x17: return 242;
    case 0xA0: return -389;
    case 0xA2: case 0xE2: return -388;
    case 0xA3: case 0xE3: return -387;
    case 0xA4: return -386;
    case 0xE4: return -385;
    case 0xE5: return -384;
    case 0xE7: return 231;
    case 0xE8: return 232;
    case 0xF7: return 233;
    case 0xFB: return 234;
    default: return -390;
    }
}

std::int32_t CProtocolB::ParseReply(const std::uint8_t* text, std::size_t textLength, Reply& reply) {
    // Reset first, so a Reply used before cannot pass off old bytes as new ones.
    reply.framed = false;
    reply.length = 0;
    // The last character (ETX) is dropped, the rest read in pairs.
    const std::size_t pairs = textLength > 0 ? (textLength - 1) / 2 : 0;
    if (pairs > sizeof reply.bytes)
        return -390;
    // The high digit comes first. The text 60010061 and its ETX are 9 characters, giving the 4
    // bytes 60 01 00 61.
    for (std::size_t i = 0; i < pairs; ++i)
        reply.bytes[i] = static_cast<std::uint8_t>(Nibble(text[2 * i]) << 4 | Nibble(text[2 * i + 1]));
    reply.length = pairs;

    // Tested before the checksum, so a reply with the error bit gives -398 even if damaged. framed
    // stays false and no out-value is taken from it.
    if (reply.length >= 1 && (reply.bytes[0] & 0x80))
        return -398;
    if (reply.length < 2 || reply.bytes[reply.length - 1] != Xor(reply.bytes, reply.length - 1))
        return -397;
    // Set before the status is looked at, so out-values stay available when the status maps to an
    // error. It promises nothing about length, which is why each Take function tests that itself.
    reply.framed = true;
    // 60 n status ... checksum: a reply without a status byte says nothing.
    if (reply.length < 4)
        return -390;
    return HexStatusToError(reply.bytes[2]);
}

// An error already in result is passed on in preference to the -390 for a short reply; the same
// holds for TakeIdentity and TakeSwitches.
std::int32_t CProtocolB::TakeAnswer(const Reply& reply, std::int32_t result, std::uint8_t* answer) {
    // Bytes 3 onwards: two reader bytes, L, then L bytes of answer to reset,
    // all before the checksum.
    if (reply.length < 7)
        return result == 0 ? -390 : result;
    // With L = 4, take is 7: bytes 3 to 9 are copied and the reply must hold at least 11 bytes,
    // checksum included.
    const std::size_t take = reply.bytes[5] + 3u;
    if (3 + take > reply.length - 1)
        return result == 0 ? -390 : result;
    std::memcpy(answer, reply.bytes + 3, take);
    return result;
}

std::int32_t CProtocolB::TakeIdentity(const Reply& reply, std::int32_t result, std::uint8_t* id) {
    if (reply.length < 8)
        return result == 0 ? -390 : result;
    // The identity arrives last byte first. Reply bytes 03 00 07 00 are stored as 00 07 00 03, the
    // order in which READER_HEX_ID_0700 is described.
    id[0] = reply.bytes[6];
    id[1] = reply.bytes[5];
    id[2] = reply.bytes[4];
    id[3] = reply.bytes[3];
    return result;
}

std::int32_t CProtocolB::TakeSwitches(const Reply& reply, std::int32_t result, std::uint8_t* flags) {
    if (reply.length < 5)
        return result == 0 ? -390 : result;
    *flags = reply.bytes[3];
    return result;
}

std::size_t CProtocolB::TakeOrderData(const Reply& reply, std::uint8_t* data) {
    // Reply bytes 3 to n-1 (n the length byte); the last two before the
    // checksum (the card's status word) are not data. Only bytes that came
    // before the checksum count.
    const std::size_t n = reply.length >= 2 ? reply.bytes[1] : 0;
    // Values up to 3 leave no data and would make n - 3 zero or wrap round. Example: in 60 05 00
    // AA BB 90 00 and a checksum, n is 5, so AA BB is copied and 2 returned.
    if (n <= 3 || n > reply.length - 1)
        return 0;
    std::memcpy(data, reply.bytes + 3, n - 3);
    return n - 3;
}

std::int32_t CProtocolB::Request(std::uint8_t command, const std::uint8_t* data, std::size_t size, Reply& reply) {
    // Cleared here too, because the early returns below never reach ParseReply. The text buffer
    // sets the limit: 123 data bytes make 255 characters, while 124 would need 257.
    reply.framed = false;
    // 60 n command data checksum, and its text twice as long plus ETX.
    if (size + 4 > kFrameBuffer || 2 * (size + 4) + 1 > kTextBuffer)
        return -390;
    // The length byte counts the command and its data. A card status request is 60 01 30 51, sent
    // as 60013051 and ETX.
    std::uint8_t frame[kFrameBuffer] = {0x60, static_cast<std::uint8_t>(size + 1), command};
    // Commands without data pass a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(frame + 3, data, size);
    frame[3 + size] = Xor(frame, 3 + size);
    const std::size_t frameSize = size + 4;

    std::uint8_t text[kTextBuffer];
    for (std::size_t i = 0; i < frameSize; ++i) {
        text[2 * i] = static_cast<std::uint8_t>(kHex[frame[i] >> 4]);
        text[2 * i + 1] = static_cast<std::uint8_t>(kHex[frame[i] & 0x0F]);
    }
    text[2 * frameSize] = kEtx;

    std::size_t textLength = 0;
    // One buffer serves both directions, so the request text is gone once the reply is stored;
    // Exchange must finish sending before it stores anything.
    const std::int32_t result = m_line.Exchange(text, 2 * frameSize + 1, text, sizeof text, textLength);
    if (result != 0)
        return result;
    return ParseReply(text, textLength, reply);
}

std::int32_t CProtocolB::Simple(std::uint8_t command, const std::uint8_t* data, std::size_t size) {
    Reply reply;
    return Request(command, data, size, reply);
}

std::int32_t CProtocolB::Load(std::uint8_t tries) {
    return Simple(0x31, &tries, 1);
}

std::int32_t CProtocolB::PowerOn(std::uint8_t* answer) {
    // The reader needs a moment after the card settles before power-on.
    ReaderPause(200);
    Reply reply;
    const std::int32_t result = Request(0x6E, nullptr, 0, reply);
    // Without a right checksum the caller's answer is left untouched.
    if (!reply.framed)
        return result;
    std::uint8_t scratch[128];
    return TakeAnswer(reply, result, answer ? answer : scratch);
}

std::int32_t CProtocolB::ReaderId(std::uint8_t* id) {
    Reply reply;
    const std::int32_t result = Request(0x39, nullptr, 0, reply);
    return reply.framed ? TakeIdentity(reply, result, id) : result;
}

std::int32_t CProtocolB::MotorSwitches(std::uint8_t* flags) {
    Reply reply;
    const std::int32_t result = Request(0x3A, nullptr, 0, reply);
    return reply.framed ? TakeSwitches(reply, result, flags) : result;
}

std::int32_t CProtocolB::Order(IsoOrderRecord& order, std::size_t& received) {
    received = 0;
    // Modes other than ISO_MODE_TO_CARD go out as 0xDB with just the five header bytes.
    const bool sendsData = order.Mode == ISO_MODE_TO_CARD;
    const std::size_t dataSize = sendsData ? order.Len : 0;
    // The test below lets Len reach 123, but Request takes 123 bytes in all, header included. The
    // largest Len that is sent is therefore 118; above that the result is -390 either way.
    std::uint8_t payload[kFrameBuffer] = {order.Cla, order.Ins, order.P1, order.P2, order.Len};
    if (5 + dataSize > sizeof payload)
        return -390;
    std::memcpy(payload + 5, order.Data, dataSize);
    Reply reply;
    const std::int32_t result = Request(sendsData ? 0xDA : 0xDB, payload, 5 + dataSize, reply);
    // Data is taken even when result is an error, so callers should look at both result and
    // received.
    if (reply.framed && order.Mode == ISO_MODE_FROM_CARD)
        received = TakeOrderData(reply, order.Data);
    return result;
}
