#pragma once
// The hex-text readers (types 0, 1 and 2): binary frames 60 n command data
// checksum, sent as upper-case hexadecimal text ended by ETX; replies carry
// the reader's status byte, mapped to a status code.
//
// A reply is judged by its error bit (-398), its checksum (-397) and its
// status byte; the length byte is not examined for that. A command's
// out-values are taken whenever the checksum is right, from the bytes that
// arrived only. The parser works on text in memory, so it can be tried on
// any input.

#include <cstddef>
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
    // flags is written whenever the reply's checksum is right.
    std::int32_t MotorSwitches(std::uint8_t* flags);
    // received: the number of data bytes copied into the order.
    std::int32_t Order(IsoOrderRecord& order, std::size_t& received);

    // The reader's status byte as a status code.
    static std::int32_t HexStatusToError(std::uint8_t status);

    struct Reply {
        std::uint8_t bytes[128];
        std::size_t length = 0;
        bool framed = false;  // the checksum was right: out-values may be taken
    };
    // Decodes a reply's text (ETX included, as read) and judges it: -398,
    // -397, -390 (no status byte) or the mapped status.
    static std::int32_t ParseReply(const std::uint8_t* text, std::size_t textLength, Reply& reply);

    // Out-value parsers on a framed reply; each returns result, or -390 when
    // the reply is too short to hold what it promises.
    static std::int32_t TakeAnswer(const Reply& reply, std::int32_t result, std::uint8_t* answer);
    static std::int32_t TakeIdentity(const Reply& reply, std::int32_t result, std::uint8_t* id);
    static std::int32_t TakeSwitches(const Reply& reply, std::int32_t result, std::uint8_t* flags);
    static std::size_t TakeOrderData(const Reply& reply, std::uint8_t* data);

private:
    // Sends command and data and parses the reply; -200 and -390 (request or
    // reply too long for the buffers) besides ParseReply's results.
    std::int32_t Request(std::uint8_t command, const std::uint8_t* data, std::size_t size, Reply& reply);
    std::int32_t Simple(std::uint8_t command, const std::uint8_t* data = nullptr, std::size_t size = 0);

    CReaderLine m_line;
};
