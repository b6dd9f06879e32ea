#pragma once
// The binary-frame readers (types 3 and 4): frames 01 00 00 n, n payload
// bytes and an XOR checksum, requests of one command letter, replies whose
// first payload byte is the reader's status.
//
// A reply is judged by its checksum first (-397). A status reply is then
// judged by its status byte alone: its length byte is not examined. A reply
// whose payload is taken (an answer to reset, a card's data) must hold
// exactly the payload its length byte announces, else -390; nothing is ever
// copied past the bytes that arrived. The parsers work on bytes in memory,
// so they can be tried on any input.

#include <cstddef>
#include <cstdint>

#include "cardlib/Passlet.h"
#include "cardlib/ReaderLine.h"

class CProtocolA {
public:
    explicit CProtocolA(std::int32_t handle) : m_line(handle) {}

    std::int32_t PowerOn(std::uint8_t* answer);
    std::int32_t PowerOff() { return StatusRequest('n'); }
    std::int32_t CardStatus() { return Ask('$', [](const std::uint8_t* r, std::size_t n) { return ParseCardStatus(r, n); }); }
    std::int32_t DoorStatus() { return Ask('$', [](const std::uint8_t* r, std::size_t n) { return ParseDoorStatus(r, n); }); }
    std::int32_t Eject() { return StatusRequest('}'); }
    std::int32_t Load() { return StatusRequest('{'); }
    std::int32_t MotorSwitches(std::uint8_t* flags);
    // Indicator 0 is the ready lamp, 1 the busy lamp.
    std::int32_t Indicator(int which, bool on);
    std::int32_t SelectMemoryCard();
    // The order exchange; lastStatus receives the order-mode request's
    // result, received the number of data bytes copied into the order.
    std::int32_t Order(IsoOrderRecord& order, std::int32_t& lastStatus, std::size_t& received);

    // The status byte as a result: '^' 0, '?' -200, anything else -390.
    static std::int32_t StatusOf(std::uint8_t status);

    // Reply parsers (reply: the bytes received, length: how many).
    static std::int32_t ParseStatus(const std::uint8_t* reply, std::size_t length);
    static std::int32_t ParseCardStatus(const std::uint8_t* reply, std::size_t length);
    static std::int32_t ParseDoorStatus(const std::uint8_t* reply, std::size_t length);
    // answer receives the length byte and the answer to reset (at most 124
    // bytes, so 125 in all).
    static std::int32_t ParsePowerOn(const std::uint8_t* reply, std::size_t length, std::uint8_t* answer);
    // flags is written only on success.
    static std::int32_t ParseSwitches(const std::uint8_t* reply, std::size_t length, std::uint8_t* flags);
    // The reply to an order frame. kCardSilent: the card did not answer (the
    // caller asks the card status). Data is copied when takesData.
    static constexpr std::int32_t kCardSilent = 1;
    static std::int32_t ParseOrderReply(const std::uint8_t* reply, std::size_t length, bool takesData,
                                        std::uint8_t* data, std::size_t& received);

private:
    std::int32_t StatusRequest(std::uint8_t command);
    template <typename Parse>
    std::int32_t Ask(std::uint8_t command, Parse parse) {
        std::uint8_t reply[kReplyBuffer];
        std::size_t length = 0;
        const std::int32_t result = Request(&command, 1, reply, length);
        return result != 0 ? result : parse(reply, length);
    }
    // Sends a frame holding payload and reads its reply: 0, -200 or -390
    // (reply longer than its buffer).
    std::int32_t Request(const std::uint8_t* payload, std::size_t size, std::uint8_t* reply, std::size_t& length);

    static constexpr std::size_t kReplyBuffer = 128;
    CReaderLine m_line;
};
