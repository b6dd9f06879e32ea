/*
 * Gives buffered reading and writing over a non-blocking stream socket. Attach must come first;
 * reads then refill the input buffer when it runs empty, and writes collect in the output buffer
 * until it is full or Flush is called. When the socket is not ready, both directions wait in
 * WaitForSocket, which throws on abort or time-out. Close may be called while another thread is in
 * a transfer: a counter shared under the mutex tells it when the descriptor is no longer in use.
 */
#include "election/util/BufferedSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "election/util/APPException.h"
#include "election/util/FileTrace.h"
#include "election/util/IOException.h"
#include "platform/Event.h"
#include "platform/SystemError.h"

// Marks a transfer as running for as long as the object lives. The destructor lowers the count
// even when the transfer throws, and then wakes a Close that waits for zero.
class CBufferedSocket::Transfer {
public:
    explicit Transfer(CBufferedSocket& socket) : m_socket(socket) {
        std::lock_guard<std::mutex> lock(m_socket.m_mutex);
        ++m_socket.m_transfers;
    }
    ~Transfer() {
        {
            std::lock_guard<std::mutex> lock(m_socket.m_mutex);
            --m_socket.m_transfers;
        }
        m_socket.m_idle.notify_all();
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

private:
    CBufferedSocket& m_socket;
};

namespace {

[[noreturn]] void ThrowErrno() {
    throw CIOException(SetLastErrorFromErrno());
}

// Waits for events on fd, for the abort event and for the time-out; throws
// on abort, time-out or a failed wait.
void WaitForSocket(int fd, short events, const CEvent* abortEvent, int timeoutMs) {
    pollfd entries[2] = {{fd, events, 0}, {abortEvent ? abortEvent->Descriptor() : -1, POLLIN, 0}};
    const nfds_t count = abortEvent ? 2 : 1;
    // A fixed deadline keeps interrupted polls from extending the wait: with 5000 ms, a signal
    // after 2000 leaves 3000. Once it has passed, poll gets 0 and still checks the descriptors
    // once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = poll(entries, count, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno();
        }
        // The abort is looked at first: a signalled abort wins over a ready socket.
        if (abortEvent && (entries[1].revents & POLLIN))
            throw CIOException(CIOException::kAborted);
        if (ready == 0)
            throw CIOException(CIOException::kTimeout);
        // Readiness, a hang-up or an error: the socket call tells which.
        if (entries[0].revents != 0)
            return;
    }
}

}  // namespace

// For EAI_SYSTEM the cause is in errno, so call this directly after the failed lookup, before
// another call can change errno.
std::uint32_t NameLookupErrorCode(int lookupResult) {
    switch (lookupResult) {
    case EAI_NONAME:
        return 11001;
    case EAI_AGAIN:
        return 11002;
    case EAI_FAIL:
        return 11003;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return 11004;
#endif
    case EAI_FAMILY:
        return 11004;
    case EAI_SYSTEM:
        return ErrorCodeFromErrno(errno);
    default:
        return 11003;
    }
}

// Returns a connected descriptor, still non-blocking, which the caller must close or hand on. On a
// failure after its creation the descriptor is closed before the exception leaves.
int ConnectStreamSocket(const sockaddr_in& address, const CEvent* abortEvent, int timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        ThrowErrno();
    try {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
            if (errno != EINPROGRESS)
                ThrowErrno();
            WaitForSocket(fd, POLLOUT, abortEvent, timeoutMs);
            // Writability only says that the attempt has ended; SO_ERROR tells whether it
            // succeeded.
            int error = 0;
            socklen_t size = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
                ThrowErrno();
            if (error != 0)
                throw CIOException(ErrorCodeFromErrno(error));
        }
    } catch (...) {
        close(fd);
        throw;
    }
    return fd;
}

CBufferedSocket::~CBufferedSocket() {
    // An exception that left a destructor would terminate the program, so a failed close is only
    // traced. Output still buffered is dropped here; call Flush or Close(true) first to send it.
    try {
        Close(false);
    } catch (const CException& e) {
        char text[1024];
        e.GetErrorMessage(text, sizeof text);
        TraceNoThrow("exception in ~CBufferedSocket() %s\n", text);
    }
}

// From here on Close releases the descriptor. The abort event is kept as a pointer and must
// outlive the attachment. The time-out applies to each wait for readiness, not to a whole
// transfer.
void CBufferedSocket::Attach(int socket, const CEvent* abortEvent, int timeoutMs) {
    if (m_attached || socket < 0)
        ThrowInternalError();
    // Waits happen in poll(), never inside a socket call.
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        ThrowErrno();
    m_socket = socket;
    m_abort = abortEvent;
    m_timeout = timeoutMs;
    m_inPos = m_inEnd = 0;
    m_outCount = 0;
    m_outCapacity = kBufferSize;
    m_attached = true;
}

void CBufferedSocket::WaitReady(short events) {
    WaitForSocket(m_socket, events, m_abort, m_timeout);
}

// Overwrites the input buffer from its start, so callers come here only when m_inPos equals
// m_inEnd. It tries recv first and waits only when no data is there.
void CBufferedSocket::FillBuffer() {
    if (!m_attached)
        ThrowInternalError();
    Transfer transfer(*this);
    for (;;) {
        const ssize_t got = recv(m_socket, m_in.data(), m_in.size(), 0);
        if (got > 0) {
            m_inPos = 0;
            m_inEnd = static_cast<std::size_t>(got);
            return;
        }
        // Zero means that the peer has closed its side, which is reported as a failed read.
        if (got == 0)
            throw CIOException(CIOException::kFailedRead);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            ThrowErrno();
        WaitReady(POLLIN);
    }
}

// Returns only when all n bytes are there, refilling as often as needed. With 8 bytes buffered, a
// request for 20 takes those 8 and then reads on for the other 12.
void CBufferedSocket::ReadExact(void* buffer, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        if (m_inPos == m_inEnd)
            FillBuffer();
        const std::size_t take = std::min(n, m_inEnd - m_inPos);
        std::memcpy(out, m_in.data() + m_inPos, take);
        m_inPos += take;
        out += take;
        n -= take;
    }
}

// Waits only when the buffer is empty and refills at most once, so it may return fewer than n
// bytes, but at least one unless n is 0.
std::size_t CBufferedSocket::ReadSome(void* buffer, std::size_t n) {
    if (n == 0)
        return 0;
    if (m_inPos == m_inEnd)
        FillBuffer();
    const std::size_t take = std::min(n, m_inEnd - m_inPos);
    std::memcpy(buffer, m_in.data() + m_inPos, take);
    m_inPos += take;
    return take;
}

// Sends only when the buffer becomes full; a shorter remainder stays there until Flush.
void CBufferedSocket::Write(const void* buffer, std::size_t n) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (n > 0) {
        const std::size_t take = std::min(n, m_outCapacity - m_outCount);
        std::memcpy(m_out.data() + m_outCount, in, take);
        m_outCount += take;
        in += take;
        n -= take;
        if (m_outCount == m_outCapacity)
            Flush();
    }
}

std::size_t CBufferedSocket::Flush() {
    if (m_outCount == 0)
        return 0;
    if (!m_attached)
        ThrowInternalError();
    Transfer transfer(*this);
    std::size_t sent = 0;
    while (sent < m_outCount) {
        // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE, which
        // by default ends the process. A partial send continues from the new offset.
        const ssize_t wrote = send(m_socket, m_out.data() + sent, m_outCount - sent, MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote == 0)
            throw CIOException(CIOException::kFailedWrite);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            ThrowErrno();
        WaitReady(POLLOUT);
    }
    m_outCount = 0;
    return sent;
}

void CBufferedSocket::Close(bool flushFirst) {
    if (!m_attached)
        return;
    if (flushFirst)
        Flush();
    // Shutting the connection down wakes a transfer another thread is waiting
    // in; the descriptor is released only once no transfer uses it.
    shutdown(m_socket, SHUT_RDWR);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // wait_for releases the mutex while it waits, so that a finishing Transfer can lower the
        // count.
        if (!m_idle.wait_for(lock, std::chrono::milliseconds(kCloseWait), [this] { return m_transfers == 0; }))
            ThrowInternalError();
    }
    close(m_socket);
    m_socket = -1;
    m_inPos = m_inEnd = 0;
    m_outCount = 0;
    m_attached = false;
}
