#include "cardlib/ProtocolA.h"

#include <cstring>

namespace {
constexpr std::size_t kFrameBuffer = 128;
constexpr std::size_t kFrameOverhead = 5;  // 01 00 00 n ... checksum

std::uint8_t Xor(const std::uint8_t* bytes, std::size_t size) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < size; ++i)
        x ^= bytes[i];
    return x;
}
}  // namespace

std::int32_t CProtocolA::StatusOf(std::uint8_t status) {
    if (status == '^')
        return 0;
    if (status == '?')
        return -200;
    return -390;
}

std::int32_t CProtocolA::Request(const std::uint8_t* payload, std::size_t size, Reply& reply) {
    if (size + kFrameOverhead > kFrameBuffer)
        return -390;
    std::uint8_t frame[kFrameBuffer] = {0x01, 0x00, 0x00, static_cast<std::uint8_t>(size)};
    std::memcpy(frame + 4, payload, size);
    frame[4 + size] = Xor(frame, 4 + size);

    const std::int32_t result = m_line.Exchange(frame, size + kFrameOverhead, reply.bytes, sizeof reply.bytes, reply.length);
    if (result != 0)
        return result;
    if (reply.length < 2 || reply.bytes[reply.length - 1] != Xor(reply.bytes, reply.length - 1))
        return -397;
    // A frame with a right checksum must still hold its header and exactly
    // the payload its length byte announces.
    if (reply.length < kFrameOverhead || reply.PayloadSize() + kFrameOverhead != reply.length)
        return -390;
    return 0;
}

std::int32_t CProtocolA::StatusRequest(std::uint8_t command, Reply& reply) {
    const std::int32_t result = Request(&command, 1, reply);
    if (result != 0)
        return result;
    // Status queries need the status byte.
    return reply.PayloadSize() == 0 ? -390 : 0;
}

std::int32_t CProtocolA::StatusRequest(std::uint8_t command) {
    Reply reply;
    const std::int32_t result = StatusRequest(command, reply);
    return result != 0 ? result : StatusOf(reply.Payload()[0]);
}

std::int32_t CProtocolA::PowerOn(std::uint8_t* answer) {
    const std::uint8_t command = 'N';
    Reply reply;
    const std::int32_t result = Request(&command, 1, reply);
    if (result != 0)
        return result;
    const std::uint8_t n = reply.PayloadSize();
    if (n == 1) {
        const std::uint8_t status = reply.Payload()[0];
        return status == '*' ? -389 : status == '?' ? -200 : -390;
    }
    // The length byte and the card's answer to reset (at most 124 bytes,
    // within the caller's 128).
    std::memcpy(answer, reply.bytes + 3, n + 1u);
    return 0;
}

// Card and door are two bits of the one status reply.
std::int32_t CProtocolA::StatusBit(std::uint8_t bit, std::int32_t whenSet, std::int32_t whenClear) {
    Reply reply;
    const std::int32_t result = StatusRequest('$', reply);
    if (result != 0)
        return result;
    return (reply.Payload()[0] & bit) ? whenSet : whenClear;
}

std::int32_t CProtocolA::CardStatus() {
    return StatusBit(0x02, 0, 234);
}

std::int32_t CProtocolA::DoorStatus() {
    return StatusBit(0x04, 242, 0);
}

std::int32_t CProtocolA::MotorSwitches(std::uint8_t* flags) {
    Reply reply;
    const std::int32_t result = StatusRequest('8', reply);
    if (result != 0)
        return result;
    const std::uint8_t status = reply.Payload()[0];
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

std::int32_t CProtocolA::Indicator(int which, bool on) {
    const char command = which == 0 ? (on ? 'L' : 'l') : (on ? 'M' : 'm');
    return StatusRequest(static_cast<std::uint8_t>(command));
}

std::int32_t CProtocolA::SelectMemoryCard() {
    const std::uint8_t payload[] = {'T', 0x04};
    Reply reply;
    const std::int32_t result = Request(payload, sizeof payload, reply);
    if (result != 0)
        return result;
    return reply.PayloadSize() == 0 ? -390 : StatusOf(reply.Payload()[0]);
}

std::int32_t CProtocolA::Order(IsoOrderRecord& order, std::int32_t& lastStatus) {
    const bool sendsData = order.Mode == ISO_MODE_TO_CARD || (order.Mode == ISO_MODE_MEMORY && order.Ins == 0xD0);
    const bool takesData = order.Mode == ISO_MODE_FROM_CARD || (order.Mode == ISO_MODE_MEMORY && order.Ins == 0xB0);
    const std::size_t dataSize = sendsData ? order.Len : 0;
    // 5 header bytes, the data and the frame must fit the request buffer.
    if (5 + dataSize + kFrameOverhead > kFrameBuffer)
        return -390;

    const std::uint8_t modeCommand = order.Mode == ISO_MODE_TO_CARD ? 'A' : order.Mode == ISO_MODE_FROM_CARD ? 'a' : 'B';
    std::int32_t result = StatusRequest(modeCommand);
    if (result == -397)
        return -397;
    lastStatus = result;

    std::uint8_t payload[kFrameBuffer] = {order.Cla, order.Ins, order.P1, order.P2, order.Len};
    std::memcpy(payload + 5, order.Data, dataSize);
    Reply reply;
    result = Request(payload, 5 + dataSize, reply);
    if (result != 0)
        return result;

    const std::uint8_t n = reply.PayloadSize();
    const std::uint8_t* data = reply.Payload();
    if (n == 1) {
        if (data[0] == '*') {
            // The card did not answer: it may have been taken out.
            return CardStatus() == 234 ? 234 : -389;
        }
        return data[0] == '?' ? -200 : -390;
    }
    if (n == 2 && !(data[0] == 0x90 && data[1] == 0x00))
        return 231;
    if (takesData)
        std::memcpy(order.Data, data, n);
    return 0;
}
