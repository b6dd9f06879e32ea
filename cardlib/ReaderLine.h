#pragma once
// The serial exchange every reader family shares: a request goes out in one
// write, and its reply comes back one byte per read until the line falls
// quiet. Every reply lands in a buffer of fixed size; nothing is stored past
// it.

#include <cstddef>
#include <cstdint>

#include "platform/SerialPort.h"

class CReaderLine {
public:
    // The reader port's time-outs in milliseconds: with them a one-byte read
    // returns nothing after about 400 ms.
    static SerialTimeouts Timeouts();

    explicit CReaderLine(std::int32_t handle);

    // Writes the request whole and reads its reply into buffer (at most
    // capacity bytes). Returns 0 with the reply's length, -200 when the
    // request was not written whole or no reply came (10 empty reads before
    // the first byte), or -390 when the reply ran past the buffer (it is read
    // to its end and dropped, so the next request starts on a quiet line).
    std::int32_t Exchange(const std::uint8_t* request, std::size_t requestSize,
                          std::uint8_t* buffer, std::size_t capacity, std::size_t& length);

private:
    CSerialPort m_port;
};

// Sleeps for the given number of milliseconds (the readers' pauses between polls).
void ReaderPause(unsigned milliseconds);
