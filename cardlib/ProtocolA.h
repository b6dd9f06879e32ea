#pragma once
// The binary-frame readers (types 3 and 4): frames 01 00 00 n, n payload
// bytes and an XOR checksum, requests of one command letter, replies whose
// first payload byte is the reader's status.

#include <cstdint>

#include "cardlib/Passlet.h"
#include "cardlib/ReaderLine.h"

class CProtocolA {
public:
    explicit CProtocolA(std::int32_t handle) : m_line(handle) {}

    std::int32_t PowerOn(std::uint8_t* answer);
    std::int32_t PowerOff() { return StatusRequest('n'); }
    std::int32_t CardStatus();
    std::int32_t DoorStatus();
    std::int32_t Eject() { return StatusRequest('}'); }
    std::int32_t Load() { return StatusRequest('{'); }
    std::int32_t MotorSwitches(std::uint8_t* flags);
    // Indicator 0 is the ready lamp, 1 the busy lamp.
    std::int32_t Indicator(int which, bool on);
    std::int32_t SelectMemoryCard();
    // The order exchange; lastStatus receives the order-mode request's result.
    std::int32_t Order(IsoOrderRecord& order, std::int32_t& lastStatus);

    // The reply to one request: frame bytes and payload length.
    struct Reply {
        std::uint8_t bytes[128];
        std::size_t length = 0;
        std::uint8_t PayloadSize() const { return bytes[3]; }
        const std::uint8_t* Payload() const { return bytes + 4; }
    };
    // Sends a frame holding payload and reads its reply: 0, -200, -390 (a
    // reply cut short, too long or whose length byte disagrees with its
    // size) or -397 (checksum).
    std::int32_t Request(const std::uint8_t* payload, std::size_t size, Reply& reply);

    // The status byte as a result: '^' 0, '?' -200, anything else -390.
    static std::int32_t StatusOf(std::uint8_t status);

private:
    std::int32_t StatusRequest(std::uint8_t command);
    // Sends a one-letter request whose reply must carry a status byte.
    std::int32_t StatusRequest(std::uint8_t command, Reply& reply);
    std::int32_t StatusBit(std::uint8_t bit, std::int32_t whenSet, std::int32_t whenClear);

    CReaderLine m_line;
};
