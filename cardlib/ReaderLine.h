#pragma once
// The serial exchange every reader family shares: a request goes out in one
// write, and its reply comes back one byte per read until the line falls
// quiet. Every reply lands in a buffer of fixed size; nothing is stored past
// it. Time-outs and pauses are scaled by the library's time percentage.

#include <cstddef>
#include <cstdint>

#include "platform/SerialPort.h"

class CReaderLine {
public:
    // The reader port's time-outs in milliseconds: at 100 percent a one-byte
    // read returns nothing after about 400 ms.
    static SerialTimeouts Timeouts();

    // handle is the descriptor the library opened, or -1 (every request then
    // fails with -200 and nothing is touched).
    explicit CReaderLine(std::int32_t handle);

    // Writes the request whole: 0, or -200 when it was not written whole.
    std::int32_t Send(const std::uint8_t* request, std::size_t requestSize);

    // Reads one reply: waits for its first byte (10 empty reads, -200 when
    // none comes), then reads until a read returns nothing or, when stopByte
    // is 0-255, until that byte has been read. received counts every byte that
    // came; at most capacity of them are stored. failedRead tells whether the
    // reply ended on a read that failed rather than one that returned nothing.
    std::int32_t Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& received,
                         int stopByte = -1, bool* failedRead = nullptr);

    // Send and Receive. Returns 0 with the reply's length, -200, or -390 when
    // the reply ran past the buffer (it is read to its end and dropped, so the
    // next request starts on a quiet line).
    std::int32_t Exchange(const std::uint8_t* request, std::size_t requestSize,
                          std::uint8_t* buffer, std::size_t capacity, std::size_t& length);

private:
    CSerialPort m_port;
};

// Sleeps for the given number of milliseconds, scaled (the readers' pauses
// between polls).
void ReaderPause(unsigned milliseconds);
