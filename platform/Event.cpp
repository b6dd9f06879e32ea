#include "platform/Event.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

CEvent::CEvent() {
    m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

CEvent::~CEvent() {
    close(m_fd);
}

void CEvent::Set() {
    // The counter only grows while signalled; one write is enough, and a
    // counter at its limit (EAGAIN) is signalled already.
    const std::uint64_t one = 1;
    while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CEvent::Reset() {
    // Reading an eventfd takes the whole counter back to zero.
    std::uint64_t value;
    while (read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool CEvent::IsSet() const {
    return Wait(std::chrono::milliseconds(0));
}

bool CEvent::Wait(std::chrono::milliseconds timeout) const {
    pollfd entry{m_fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wait = -1;
        if (timeout.count() >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        int ready = poll(&entry, 1, wait);
        if (ready > 0)
            return (entry.revents & POLLIN) != 0;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
    }
}
