/*
 * Drives a serial line through a POSIX terminal descriptor, with time limits counted by the
 * program itself. A descriptor is either opened and locked here, and then owned, or borrowed from
 * a caller; the ownership flag decides whether destruction closes it. Opening puts the line in raw
 * mode, and speed and framing are set afterwards on the open line. Reading and writing try the
 * transfer first and poll when nothing moves, until the count is reached or time runs out. The
 * device path for a port number comes from the settings store, with a standard name as fallback.
 */
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// B0 marks a rate that is not in the list; SetLine refuses it, since termios takes B0 as a request
// to hang up.
speed_t SpeedFor(unsigned baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// Clamped at 0 because poll takes a negative timeout as "wait for ever". Part milliseconds are
// dropped, so 0.9 ms left counts as time up.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events or the time is up; true when ready.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int rc = poll(&p, 1, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        return rc > 0;
    }
}

}  // namespace

CSerialPort::~CSerialPort() {
    if (m_owned)
        Close();
}

CSerialPort::CSerialPort(CSerialPort&& other) noexcept
    : m_fd(other.m_fd), m_owned(other.m_owned), m_timeouts(other.m_timeouts) {
    // The source gives up the descriptor, so its destructor cannot close the one now held here.
    other.m_fd = -1;
    other.m_owned = false;
}

// The descriptor's modes stay as the caller set them. The time limits in Read and Write count on
// O_NONBLOCK, which Open sets itself.
CSerialPort CSerialPort::Borrow(int fd, const SerialTimeouts& timeouts) {
    CSerialPort port;
    port.m_fd = fd;
    port.m_owned = false;
    port.m_timeouts = timeouts;
    return port;
}

bool CSerialPort::Open(const std::string& path) {
    if (m_owned)
        Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Exclusive use: an advisory lock that every holder through this class
    // takes, so a port in use by another program (or this one) is refused.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The reason is kept before close, which may overwrite errno: ENOTTY for something that is
        // no terminal, otherwise what flock reported.
        const int saved = isatty(fd) ? errno : ENOTTY;
        ::close(fd);
        errno = saved;
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    // Raw mode passes bytes unchanged, without echo, line editing or newline translation. CLOCAL
    // ignores the modem control lines, and VMIN and VTIME at 0 make read return at once, which
    // leaves the waiting to poll.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    m_fd = fd;
    m_owned = true;
    return true;
}

bool CSerialPort::SetLine(unsigned baud, int dataBits, SerialParity parity, int stopBits) {
    const speed_t speed = SpeedFor(baud);
    if (m_fd < 0 || speed == B0 || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2))
        return false;
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // The old framing is cleared first: CSIZE covers several bits, and OR-ing a new size onto an
    // old one would mix the two.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[dataBits - 5];
    // Even parity is PARENB without PARODD.
    if (parity != SerialParity::None)
        tio.c_cflag |= PARENB | (parity == SerialParity::Odd ? PARODD : 0);
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    return tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

bool CSerialPort::Purge() {
    return m_fd >= 0 && tcflush(m_fd, TCIOFLUSH) == 0;
}

long CSerialPort::Write(const void* data, std::size_t size) {
    if (m_fd < 0)
        return -1;
    // With multiplier 2, constant 50 and 10 bytes the whole write gets 70 ms. Both settings at 0
    // mean no limit, and the deadline is then ignored.
    const auto deadline = Clock::now() + std::chrono::milliseconds(
        static_cast<std::uint64_t>(m_timeouts.writeTotalMultiplier) * size + m_timeouts.writeTotalConstant);
    const bool limited = m_timeouts.writeTotalMultiplier != 0 || m_timeouts.writeTotalConstant != 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An error after some bytes went out yields their count; -1 means that nothing was
        // written.
        if (n < 0 && errno != EAGAIN)
            return done == 0 ? -1 : static_cast<long>(done);
        const int wait = limited ? RemainingMs(deadline) : -1;
        if (limited && wait == 0)
            break;
        if (!WaitFor(m_fd, POLLOUT, wait) && limited && RemainingMs(deadline) == 0)
            break;
    }
    return static_cast<long>(done);
}

long CSerialPort::Read(void* data, std::size_t size) {
    if (m_fd < 0)
        return -1;
    const bool totalLimited = m_timeouts.readTotalMultiplier != 0 || m_timeouts.readTotalConstant != 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(
        static_cast<std::uint64_t>(m_timeouts.readTotalMultiplier) * size + m_timeouts.readTotalConstant);
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        int wait = totalLimited ? RemainingMs(deadline) : -1;
        // The gap limit starts with the first byte. With a total of 500 ms and an interval of 20,
        // the first byte may take 500 ms, but a later silence of 20 ms ends the read. A negative
        // wait means no total limit, so min would wrongly keep it.
        if (done > 0 && m_timeouts.readInterval != 0) {
            const int interval = static_cast<int>(m_timeouts.readInterval);
            wait = wait < 0 ? interval : std::min(wait, interval);
        }
        const ssize_t n = ::read(m_fd, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A pseudo-terminal whose other side is gone reads as an error (EIO);
        // like a quiet line it yields what has come so far.
        if (n < 0 && errno != EAGAIN)
            return done == 0 && errno != EIO ? -1 : static_cast<long>(done);
        // Reached after at least one read, so bytes already waiting are taken even when the time
        // is up.
        if (wait == 0 || !WaitFor(m_fd, POLLIN, wait))
            break;
    }
    return static_cast<long>(done);
}

// Closes a borrowed descriptor too, unlike the destructor. The members are reset first, so a
// failed close is not repeated on the same number.
bool CSerialPort::Close() {
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    m_fd = -1;
    m_owned = false;
    return ::close(fd) == 0;
}

// The caller must close the returned descriptor; it is -1 when none was held.
int CSerialPort::Detach() {
    const int fd = m_fd;
    m_fd = -1;
    m_owned = false;
    return fd;
}

// Port 1 gives /dev/ttyS0 unless the value COM1 holds an absolute path. A missing key, another
// type or a value over 1024 bytes keeps the default.
std::string CSerialPort::DevicePathForPort(int number) {
    std::string path = "/dev/ttyS" + std::to_string(number - 1);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return path;
    std::uint8_t buffer[1024];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegQueryValueEx(key, "COM" + std::to_string(number), &type, buffer, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string value(reinterpret_cast<const char*>(buffer), size);
        // The stored bytes may include a terminating NUL; without one, find gives npos and the
        // whole value stays.
        value = value.substr(0, value.find('\0'));
        if (!value.empty() && value[0] == '/')
            path = value;
    }
    RegCloseKey(key);
    return path;
}
