#pragma once
// The hex-text readers (types 0, 1 and 2): binary frames 60 n command data
// checksum, sent as upper-case hexadecimal text ended by ETX; replies carry
// the reader's status byte, mapped to a status code.

#include <cstdint>

#include "cardlib/Passlet.h"
#include "cardlib/ReaderLine.h"

class CProtocolB {
public:
    explicit CProtocolB(std::int32_t handle) : m_line(handle) {}

    std::int32_t PowerOn(std::uint8_t* answer);
    std::int32_t PowerOff() { return Simple(0x4D); }
    std::int32_t CardStatus() { return Simple(0x30); }
    std::int32_t Load(std::uint8_t tries);
    std::int32_t Eject() { return Simple(0x32); }
    std::int32_t Retain() { return Simple(0x33); }
    std::int32_t OpenDoor() { return Simple(0x34); }
    std::int32_t CloseDoor() { return Simple(0x35); }
    std::int32_t DoorStatus() { return Simple(0x36); }
    std::int32_t SetC4(bool on) { return Simple(on ? 0x37 : 0x38); }
    std::int32_t ReaderId(std::uint8_t* id);
    std::int32_t MotorSwitches(std::uint8_t* flags);
    std::int32_t Order(IsoOrderRecord& order);

    // The reader's status byte as a status code.
    static std::int32_t HexStatusToError(std::uint8_t status);

    struct Reply {
        std::uint8_t bytes[128];
        std::size_t length = 0;
    };
    // Sends command and data, reads and decodes the reply. Returns -200,
    // -390 (reply too long for its buffers, or whose length byte disagrees
    // with its size), -398 (error bit), -397 (checksum) or the mapped status.
    // reply holds the decoded frame whenever its checksum was right.
    std::int32_t Request(std::uint8_t command, const std::uint8_t* data, std::size_t size, Reply& reply, bool& framed);

private:
    std::int32_t Simple(std::uint8_t command, const std::uint8_t* data = nullptr, std::size_t size = 0);

    CReaderLine m_line;
};
