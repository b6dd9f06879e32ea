/*
 * Wraps each request payload in a checksummed binary frame, exchanges it over the reader line and
 * turns the reply into a status code. Simple commands go through Ask, which runs a parser on the
 * reply once Request has returned 0. The static parsers share CheckStatusFrame, which must pass
 * before they look at a reply byte. Order takes two exchanges, the transfer mode and then the card
 * order, and a third for the card status when the card stays silent. No reply is kept between
 * calls.
 */
#include "cardlib/ProtocolA.h"

#include <cstring>

namespace {
// With 5 bytes of overhead this leaves room for a payload of at most 123 bytes.
constexpr std::size_t kFrameBuffer = 128;
constexpr std::size_t kFrameOverhead = 5;  // 01 00 00 n ... checksum

std::uint8_t Xor(const std::uint8_t* bytes, std::size_t size) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < size; ++i)
        x ^= bytes[i];
    return x;
}

// The checksum, then at least one payload byte (the status): 0, -397 or -390.
std::int32_t CheckStatusFrame(const std::uint8_t* reply, std::size_t length) {
    // The length test comes first because length - 1 would wrap round on an empty reply. Example:
    // 01 00 00 01 5E 5E passes, as the first five bytes XOR to 5E.
    if (length < 2 || reply[length - 1] != Xor(reply, length - 1))
        return -397;
    // Six bytes are the least that put a payload byte at reply[4] ahead of the checksum. The
    // parsers read reply[3] and reply[4] on the strength of this test.
    return length < kFrameOverhead + 1 ? -390 : 0;
}

// The payload a reply's length byte announces, when exactly that much came.
bool PayloadAgrees(const std::uint8_t* reply, std::size_t length) {
    return reply[3] + kFrameOverhead == length;
}
}  // namespace

std::int32_t CProtocolA::StatusOf(std::uint8_t status) {
    if (status == '^')
        return 0;
    if (status == '?')
        return -200;
    return -390;
}

std::int32_t CProtocolA::ParseStatus(const std::uint8_t* reply, std::size_t length) {
    const std::int32_t result = CheckStatusFrame(reply, length);
    return result != 0 ? result : StatusOf(reply[4]);
}

std::int32_t CProtocolA::ParseCardStatus(const std::uint8_t* reply, std::size_t length) {
    const std::int32_t result = CheckStatusFrame(reply, length);
    if (result != 0)
        return result;
    // Card and door state come from the same '$' reply, each from its own bit, so one byte can
    // report both. Here a clear bit means no card.
    return (reply[4] & 0x02) ? 0 : 234;
}

std::int32_t CProtocolA::ParseDoorStatus(const std::uint8_t* reply, std::size_t length) {
    const std::int32_t result = CheckStatusFrame(reply, length);
    if (result != 0)
        return result;
    return (reply[4] & 0x04) ? 242 : 0;
}

std::int32_t CProtocolA::ParsePowerOn(const std::uint8_t* reply, std::size_t length, std::uint8_t* answer) {
    const std::int32_t result = CheckStatusFrame(reply, length);
    if (result != 0)
        return result;
    const std::uint8_t n = reply[3];
    // A single payload byte is a reader status, not an answer to reset. Even '^' ends as -390
    // here, because no answer came with it.
    if (n == 1) {
        const std::uint8_t status = reply[4];
        return status == '*' ? -389 : status == '?' ? -200 : -390;
    }
    // A length byte of 0 fails here as well: it would need a 5-byte reply, and at least 6 bytes
    // have come.
    if (!PayloadAgrees(reply, length))
        return -390;
    // The length byte and the card's answer to reset.
    std::memcpy(answer, reply + 3, n + 1u);
    return 0;
}

std::int32_t CProtocolA::ParseSwitches(const std::uint8_t* reply, std::size_t length, std::uint8_t* flags) {
    const std::int32_t result = CheckStatusFrame(reply, length);
    if (result != 0)
        return result;
    const std::uint8_t status = reply[4];
    // The two low bits each clear a flag of 0x07: bit 0 clears 0x01 and bit 1 clears 0x02. So 0x70
    // gives 0x07, 0x71 gives 0x06, 0x72 gives 0x05 and 0x73 gives 0x04.
    if (status >= 0x70 && status <= 0x73) {
        std::uint8_t path = 0x07;
        if (status & 0x01)
            path = 0x06;
        if (status & 0x02)
            path &= ~0x02;
        *flags = path;
        return 0;
    }
    return status == '?' ? -200 : -390;
}

std::int32_t CProtocolA::ParseOrderReply(const std::uint8_t* reply, std::size_t length, bool takesData,
                                         std::uint8_t* data, std::size_t& received) {
    // Cleared before any test, so every failing return reports no data.
    received = 0;
    const std::int32_t result = CheckStatusFrame(reply, length);
    if (result != 0)
        return result;
    const std::uint8_t n = reply[3];
    const std::uint8_t* payload = reply + 4;
    if (n == 1) {
        if (payload[0] == '*')
            return kCardSilent;
        return payload[0] == '?' ? -200 : -390;
    }
    if (!PayloadAgrees(reply, length))
        return -390;
    // A payload of exactly two bytes is read as the card's status word: 90 00 passes, 6A 82 gives
    // 231. Longer payloads are not examined for one.
    if (n == 2 && !(payload[0] == 0x90 && payload[1] == 0x00))
        return 231;
    if (takesData) {
        std::memcpy(data, payload, n);
        received = n;
    }
    return 0;
}

std::int32_t CProtocolA::Request(const std::uint8_t* payload, std::size_t size, std::uint8_t* reply, std::size_t& length) {
    length = 0;
    // Refused before anything is sent; this also keeps size small enough for the frame's one-byte
    // length field.
    if (size + kFrameOverhead > kFrameBuffer)
        return -390;
    std::uint8_t frame[kFrameBuffer] = {0x01, 0x00, 0x00, static_cast<std::uint8_t>(size)};
    std::memcpy(frame + 4, payload, size);
    // The checksum covers the header as well as the payload. The card status request '$' becomes
    // 01 00 00 01 24 24.
    frame[4 + size] = Xor(frame, 4 + size);
    // The reply capacity is fixed at kReplyBuffer, so callers must pass an array of that size.
    return m_line.Exchange(frame, size + kFrameOverhead, reply, kReplyBuffer, length);
}

std::int32_t CProtocolA::StatusRequest(std::uint8_t command) {
    return Ask(command, [](const std::uint8_t* r, std::size_t n) { return ParseStatus(r, n); });
}

std::int32_t CProtocolA::PowerOn(std::uint8_t* answer) {
    // ParsePowerOn writes through its pointer on success, so a caller that passes null gets this
    // local buffer as the target instead.
    std::uint8_t scratch[128];
    std::uint8_t* target = answer ? answer : scratch;
    return Ask('N', [target](const std::uint8_t* r, std::size_t n) { return ParsePowerOn(r, n, target); });
}

std::int32_t CProtocolA::MotorSwitches(std::uint8_t* flags) {
    return Ask('8', [flags](const std::uint8_t* r, std::size_t n) { return ParseSwitches(r, n, flags); });
}

std::int32_t CProtocolA::Indicator(int which, bool on) {
    // Upper case switches a lamp on, lower case off; any value of which other than 0 selects the
    // second lamp.
    const char command = which == 0 ? (on ? 'L' : 'l') : (on ? 'M' : 'm');
    return StatusRequest(static_cast<std::uint8_t>(command));
}

std::int32_t CProtocolA::SelectMemoryCard() {
    const std::uint8_t payload[] = {'T', 0x04};
    std::uint8_t reply[kReplyBuffer];
    std::size_t length = 0;
    const std::int32_t result = Request(payload, sizeof payload, reply, length);
    return result != 0 ? result : ParseStatus(reply, length);
}

std::int32_t CProtocolA::Order(IsoOrderRecord& order, std::int32_t& lastStatus, std::size_t& received) {
    received = 0;
    // In memory mode the instruction byte decides the direction. With an Ins other than D0 or B0
    // neither flag is set: only the header goes out and no data is copied back.
    const bool sendsData = order.Mode == ISO_MODE_TO_CARD || (order.Mode == ISO_MODE_MEMORY && order.Ins == 0xD0);
    const bool takesData = order.Mode == ISO_MODE_FROM_CARD || (order.Mode == ISO_MODE_MEMORY && order.Ins == 0xB0);
    // Len itself goes out in the header even when no data follows. For a sending order 118 is the
    // largest Len that fits (5 + 118 + 5 = 128); 119 is refused before the reader hears anything.
    const std::size_t dataSize = sendsData ? order.Len : 0;
    // 5 header bytes, the data and the frame must fit the request buffer.
    if (5 + dataSize + kFrameOverhead > kFrameBuffer)
        return -390;

    const std::uint8_t modeCommand = order.Mode == ISO_MODE_TO_CARD ? 'A' : order.Mode == ISO_MODE_FROM_CARD ? 'a' : 'B';
    // The mode must be announced before the order frame. Only a bad checksum stops the order here;
    // other results are recorded in lastStatus and the order is still sent.
    std::int32_t result = StatusRequest(modeCommand);
    if (result == -397)
        return -397;
    lastStatus = result;

    std::uint8_t payload[kFrameBuffer] = {order.Cla, order.Ins, order.P1, order.P2, order.Len};
    std::memcpy(payload + 5, order.Data, dataSize);
    std::uint8_t reply[kReplyBuffer];
    std::size_t length = 0;
    result = Request(payload, 5 + dataSize, reply, length);
    if (result != 0)
        return result;
    // The data of a reading order replaces the contents of order.Data, so the caller's bytes there
    // are lost on success.
    result = ParseOrderReply(reply, length, takesData, order.Data, received);
    // This costs one more exchange. Any outcome other than 234, including a failed status request,
    // is reported as -389.
    if (result == kCardSilent) {
        // The card did not answer: it may have been taken out.
        return CardStatus() == 234 ? 234 : -389;
    }
    return result;
}
