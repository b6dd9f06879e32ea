/*
 * Owns one exclusively locked descriptor for a printer device or an output file, through which
 * report text is sent. Open must succeed before Write or WriteLine; it puts the descriptor in
 * m_fd, and Close or the destructor gives it up together with the lock. Failures come back as
 * false with the reason in errno.
 */
#include "platform/PrinterPort.h"

#include "platform/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CPrinterPort::~CPrinterPort() {
    Close();
}

bool CPrinterPort::IsDevicePath(const std::string& port) {
    return port.rfind("/dev/", 0) == 0;
}

bool CPrinterPort::Open(const std::string& port) {
    // An earlier port is given up first, so after a failed Open the object holds none.
    Close();
    if (port.empty()) {
        errno = ENOENT;
        return false;
    }
    const bool device = IsDevicePath(port);
    bool created = false;
    int fd = -1;
    if (device) {
        fd = open(port.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else {
        // Create it when missing, so that a failure below knows it may remove it;
        // an existing file is only emptied once this port holds it.
        fd = FileCalls::Open(port, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (fd >= 0)
            created = true;
        else if (errno == EEXIST)
            fd = open(port.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!held || (!device && FileCalls::Truncate(fd, 0) != 0)) {
        // Saved now because close and Remove can change errno. A lock that was not obtained is
        // reported as EBUSY, whatever flock set.
        const int error = held ? errno : EBUSY;
        close(fd);
        if (created)
            FileCalls::Remove(port);
        errno = error;
        return false;
    }
    m_fd = fd;
    return true;
}

bool CPrinterPort::Write(const void* data, std::size_t size) {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    // A partial write moves the pointer on: of 26 bytes with 10 written, 16 remain for the next
    // pass. Size 0 succeeds without a call.
    while (size > 0) {
        const ssize_t written = FileCalls::Write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CPrinterPort::WriteLine(const std::string& line) {
    const std::string withEnd = line + "\r\n";
    return Write(withEnd.data(), withEnd.size());
}

bool CPrinterPort::Close() {
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // Cleared before close, so a later Close cannot hit a descriptor number that has been reused.
    m_fd = -1;
    return close(fd) == 0;
}

bool PrintsToPrinterPort(const std::string& port, bool printReverse) {
    return printReverse || !CPrinterPort::IsDevicePath(port);
}
