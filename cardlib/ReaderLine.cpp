/*
 * Sends a request to the card reader in one write and gathers the reply byte by byte, taking a
 * read that brings nothing as the reply's end. Exchange runs Send and then Receive over the one
 * borrowed port and stops at the first failure. Both the port's time-outs and ReaderPause get
 * their lengths from passlet::Scaled.
 */
#include "cardlib/ReaderLine.h"

#include <chrono>
#include <thread>

#include "cardlib/ReaderState.h"

namespace {
// Empty reads tolerated before the first byte of a reply.
constexpr int kEmptyReadsBeforeReply = 10;
// A reader that never falls quiet is cut off after this many bytes.
constexpr std::size_t kLongestReplyRead = 4096;
}  // namespace

SerialTimeouts CReaderLine::Timeouts() {
    using passlet::Scaled;
    SerialTimeouts t;
    // A read waits the multiplier once per byte asked for plus the constant, so at 50 percent a
    // one-byte read gives up after 75 + 125 = 200 ms.
    t.readInterval = Scaled(150);
    t.readTotalMultiplier = Scaled(150);
    t.readTotalConstant = Scaled(250);
    t.writeTotalMultiplier = Scaled(150);
    t.writeTotalConstant = Scaled(150);
    return t;
}

CReaderLine::CReaderLine(std::int32_t handle) : m_port(CSerialPort::Borrow(handle, Timeouts())) {}

std::int32_t CReaderLine::Send(const std::uint8_t* request, std::size_t requestSize) {
    if (m_port.Handle() < 0)
        return -200;
    const long written = m_port.Write(request, requestSize);
    if (written < 0 || static_cast<std::size_t>(written) != requestSize)
        return -200;
    return 0;
}

std::int32_t CReaderLine::Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& received,
                                  int stopByte, bool* failedRead) {
    received = 0;
    if (failedRead)
        *failedRead = false;
    if (m_port.Handle() < 0)
        return -200;
    int emptyReads = 0;
    for (;;) {
        std::uint8_t byte = 0;
        // A failed read counts like an empty one.
        const long got = m_port.Read(&byte, 1);
        if (got != 1) {
            if (received > 0) {
                if (failedRead)
                    *failedRead = got < 0;
                break;
            }
            // Silence is forgiven only before the first byte. Once a byte has come, a single empty
            // read ends the reply with result 0.
            if (++emptyReads >= kEmptyReadsBeforeReply) {
                if (failedRead)
                    *failedRead = got < 0;
                return -200;
            }
            continue;
        }
        // received keeps counting past capacity: 6 bytes into a buffer of 4 store 4 and report 6,
        // which is how Exchange notices an overrun.
        if (received < capacity)
            buffer[received] = byte;
        ++received;
        if (received >= kLongestReplyRead || (stopByte >= 0 && byte == stopByte))
            break;
    }
    return 0;
}

std::int32_t CReaderLine::Exchange(const std::uint8_t* request, std::size_t requestSize,
                                   std::uint8_t* buffer, std::size_t capacity, std::size_t& length) {
    length = 0;
    std::int32_t result = Send(request, requestSize);
    if (result != 0)
        return result;
    std::size_t received = 0;
    result = Receive(buffer, capacity, received);
    if (result != 0)
        return result;
    if (received > capacity)
        return -390;
    length = received;
    return 0;
}

void ReaderPause(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(passlet::Scaled(milliseconds)));
}
