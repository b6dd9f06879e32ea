#pragma once
// A serial line: a device opened exclusively, in raw mode, with the line
// settings and time-outs a program asks for. Reads and writes follow the
// time-out rules of the platform the programs were made for: a read returns
// what arrived within its time-out (possibly nothing), a write returns how
// much was written within its time-out.

#include <cstddef>
#include <string>

// Time-outs in milliseconds. A read of n bytes waits at most
// readTotalMultiplier * n + readTotalConstant in all, and at most
// readInterval between two bytes once one has come; 0 means "no limit" for
// the interval only. A write of n bytes waits at most
// writeTotalMultiplier * n + writeTotalConstant.
struct SerialTimeouts {
    unsigned readInterval = 0;
    unsigned readTotalMultiplier = 0;
    unsigned readTotalConstant = 0;
    unsigned writeTotalMultiplier = 0;
    unsigned writeTotalConstant = 0;
};

enum class SerialParity { None, Odd, Even };

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort();  // closes a port it owns
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Takes an already open descriptor without owning it (the caller keeps
    // the handle, as the card library's callers do).
    static CSerialPort Borrow(int fd, const SerialTimeouts& timeouts);
    CSerialPort(CSerialPort&& other) noexcept;

    // Opens an existing device for reading and writing, for this port alone:
    // a device another holder has open through this class is refused. Fails
    // (false, errno set) when the device is missing, is not a terminal or is
    // held. The device is put in raw mode at once.
    bool Open(const std::string& path);

    // Changes the line's speed, data bits, parity and stop bits; every other
    // setting of the line stays as it is.
    bool SetLine(unsigned baud, int dataBits, SerialParity parity, int stopBits);
    void SetTimeouts(const SerialTimeouts& timeouts) { m_timeouts = timeouts; }

    // Drops whatever waits in either direction.
    bool Purge();

    // Writes size bytes; returns how many were written before an error or the
    // write time-out (-1 when the first write fails).
    long Write(const void* data, std::size_t size);

    // Reads up to size bytes within the read time-outs; returns the count
    // read (0 when nothing came) or -1 on an error.
    long Read(void* data, std::size_t size);

    // Closes an owned port; true when the close succeeded.
    bool Close();

    // Gives up ownership and returns the descriptor (-1 when none is open).
    int Detach();
    int Handle() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    // "COMn" (n from 1): the device path the setting "COMn" under the
    // system's key names; without it /dev/ttyS<n-1>. A setting that begins
    // with "/" is the path; any other value is ignored.
    static std::string DevicePathForPort(int number);

private:
    int m_fd = -1;
    bool m_owned = false;
    SerialTimeouts m_timeouts;
};
