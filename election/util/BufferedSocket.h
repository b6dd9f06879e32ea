#pragma once
// A connected socket with a 1024-byte input buffer and a 1024-byte output
// buffer, for the results transfer on a progress dialog's worker thread.
// Every wait for the socket also wakes on the operator's abort event and ends
// after the time-out; each failure is a CIOException ("Aborted", "Timeout",
// "Failed read" when the peer closed, "Failed write", or the socket's error).

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CEvent;
struct sockaddr_in;

// The Winsock code of a failed name or address look-up (a getaddrinfo or
// getnameinfo result): 11001 "Host not found" for a name that does not exist,
// 11002 for a temporary failure, 11003 for a failure that will not go away,
// 11004 for a name without an address of the kind asked for. Any other
// result, such as a system error, takes the code of errno.
std::uint32_t NameLookupErrorCode(int lookupResult);

// A TCP stream socket connected to address. The connect waits at most
// timeoutMs and ends at once when abortEvent (may be null) is signalled:
// CIOException "Timeout", "Aborted", or the socket's error ("Connection
// refused", ...). The socket is the caller's to attach or close.
int ConnectStreamSocket(const sockaddr_in& address, const CEvent* abortEvent, int timeoutMs);

class CBufferedSocket {
public:
    static constexpr std::size_t kBufferSize = 1024;
    // The transfer's time-out for every wait, and how long closing waits for
    // a transfer still in progress on another thread.
    static constexpr int kTransferTimeout = 30000;
    static constexpr int kCloseWait = 10000;

    CBufferedSocket() = default;
    // Closes without flushing; a failure is traced, never passed on.
    ~CBufferedSocket();
    CBufferedSocket(const CBufferedSocket&) = delete;
    CBufferedSocket& operator=(const CBufferedSocket&) = delete;

    // Takes over a connected socket (closed by Close). abortEvent stays the
    // caller's and may be null; timeoutMs bounds every wait. Attaching twice
    // without closing is an internal error.
    void Attach(int socket, const CEvent* abortEvent, int timeoutMs = kTransferTimeout);
    bool IsAttached() const { return m_attached; }

    // Exactly n bytes, refilling the input buffer whenever it is empty.
    void ReadExact(void* buffer, std::size_t n);
    // What is buffered, up to n bytes; when nothing is, one refill first.
    std::size_t ReadSome(void* buffer, std::size_t n);
    // Buffers the bytes, sending the buffer each time it becomes full.
    void Write(const void* buffer, std::size_t n);
    // Sends the whole output buffer; the bytes sent (0 when it was empty).
    std::size_t Flush();
    // Optionally flushes, then closes the socket. A transfer that another
    // thread has in progress ends as the connection shuts down; closing waits
    // up to kCloseWait ms for it and raises the internal error when it does
    // not end.
    void Close(bool flushFirst);

    // Bytes waiting in the output buffer.
    std::size_t OutputCount() const { return m_outCount; }

private:
    // Counts a transfer in progress for Close.
    class Transfer;

    void FillBuffer();
    // Waits until the socket is ready for events; throws on abort, time-out
    // or a failed wait.
    void WaitReady(short events);

    bool m_attached = false;
    int m_socket = -1;
    const CEvent* m_abort = nullptr;
    int m_timeout = kTransferTimeout;
    std::array<std::uint8_t, kBufferSize> m_in{};
    std::size_t m_inPos = 0;
    std::size_t m_inEnd = 0;
    std::array<std::uint8_t, kBufferSize> m_out{};
    std::size_t m_outCount = 0;
    std::size_t m_outCapacity = kBufferSize;

    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_transfers = 0;
};
