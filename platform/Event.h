#pragma once
// A manual-reset event backed by an eventfd: once set it stays signalled for
// every waiter until it is reset. Its descriptor can be handed to poll()
// beside a socket, so a worker waiting for input and output also wakes when
// the operator aborts.

#include <chrono>

class CEvent {
public:
    // Not signalled at start. A descriptor that cannot be made is a fault of
    // the machine: std::system_error.
    CEvent();
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // Waits until the event is signalled or the time-out passes; a negative
    // time-out waits for ever. Returns whether it is signalled.
    bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1)) const;

    // Readable (POLLIN) exactly while the event is signalled. Never read it.
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};
