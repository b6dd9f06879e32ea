/*
 * Tests the buffered socket over real TCP connections on the loopback interface. Each connection
 * is made as a pair: Attach hands one end to the socket under test, and the test sends, receives,
 * closes or resets on the other. Calls that block get their counterpart from a second thread,
 * which sends late, closes the peer or sets the abort event. Failures are reduced to an error code
 * and the time taken, so a test can tell an abort or a close from a time-out. The file wrapper on
 * top of the socket and the codes for failed name lookups are checked at the end.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "election/util/APPException.h"
#include "election/util/BufferedSocket.h"
#include "election/util/IOException.h"
#include "election/util/SocketFile.h"
#include "platform/Event.h"

using namespace std::chrono_literals;

namespace {

// A connection on the loopback interface: the side under test is handed to a
// CBufferedSocket, the test plays the peer on the other.
class Loopback {
public:
    Loopback() {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one and getsockname below reads it back
        // for connect. Parallel test runs therefore do not compete for a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener, 1), 0);
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        local = socket(AF_INET, SOCK_STREAM, 0);
        // Connecting before accept works on a single thread because the listener's backlog
        // completes the connection.
        EXPECT_EQ(connect(local, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        peer = accept(listener, nullptr, nullptr);
        close(listener);
        // Turns off the delay that collects small sends, so the few bytes a test sends leave at
        // once and its timing holds.
        const int one = 1;
        setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // Closes the peer end alone. Whoever closes it earlier must set peer to -1, or the same
    // descriptor number would be closed twice.
    ~Loopback() {
        if (peer >= 0)
            close(peer);
    }

    void Send(const std::string& bytes) { ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
    // Whatever the peer receives within the wait.
    std::string Receive(std::chrono::milliseconds wait = 200ms) {
        std::string got;
        pollfd entry{peer, POLLIN, 0};
        // The wait starts anew after each chunk, so reading ends after one full wait of silence or
        // when the connection ends. An empty result can mean either.
        while (poll(&entry, 1, static_cast<int>(wait.count())) > 0) {
            char buffer[4096];
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Drops the connection at once (a reset, not an orderly close).
    void Reset() {
        // Lingering switched on with a time of zero makes close discard the connection with a
        // reset.
        linger hard{1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close(peer);
        peer = -1;
    }

    int local = -1;  // owned by the buffered socket once attached
    int peer = -1;
};

// The code of the CIOException that work throws, and how long it took.
template <class Work>
std::pair<std::uint32_t, std::chrono::milliseconds> FailureOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    // Stays 0 when work throws nothing, so a missing failure shows as a wrong code. Exceptions of
    // other types pass through to the test.
    std::uint32_t code = 0;
    try {
        work();
    } catch (const CIOException& e) {
        code = e.GetErrorCode();
    }
    return {code, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
}

}  // namespace

TEST(BufferedSocket, WritesGoOutInFullBuffersAndTheRestWithFlush) {
    Loopback link;
    CBufferedSocket socket;
    socket.Attach(link.local, nullptr, 2000);
    std::string data(2500, '\0');
    // Varying bytes let the comparisons notice lost or swapped data. As 7 is odd, all 256 values
    // occur before the pattern repeats.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    socket.Write(data.data(), 1000);
    socket.Write(data.data() + 1000, 1500);
    // The second write brings the total to 2500 bytes: one full buffer of 2048 has gone out and
    // 452 wait for Flush.
    EXPECT_EQ(socket.OutputCount(), 452u);
    EXPECT_EQ(link.Receive(), data.substr(0, 2048));
    EXPECT_EQ(socket.Flush(), 452u);
    EXPECT_EQ(socket.Flush(), 0u);
    EXPECT_EQ(link.Receive(), data.substr(2048));
}

TEST(BufferedSocket, ReadExactWaitsForEveryByteAndReadSomeTakesWhatCame) {
    Loopback link;
    CBufferedSocket socket;
    socket.Attach(link.local, nullptr, 2000);
    // The ten bytes come in two sends 50 ms apart, so ReadExact has to go on waiting after the
    // first four.
    std::thread peer([&] {
        link.Send("abcd");
        std::this_thread::sleep_for(50ms);
        link.Send("efghij");
    });
    char exact[10];
    socket.ReadExact(exact, sizeof exact);
    peer.join();
    EXPECT_EQ(std::string(exact, sizeof exact), "abcdefghij");

    link.Send("klmn");
    char some[10];
    EXPECT_EQ(socket.ReadSome(some, sizeof some), 4u);
    EXPECT_EQ(std::string(some, 4), "klmn");
    // Bytes left in the input buffer are served before the socket is read again.
    link.Send("0123456789");
    EXPECT_EQ(socket.ReadSome(some, 3), 3u);
    // Asks for ten but gets the seven left over from the read above: ReadSome does not wait to
    // fill the caller's buffer.
    EXPECT_EQ(socket.ReadSome(some, 10), 7u);
    EXPECT_EQ(std::string(some, 7), "3456789");
}

TEST(BufferedSocket, FailuresOfTheConnectionAndOfTheWait) {
    {  // The peer closes during a read.
        Loopback link;
        CBufferedSocket socket;
        socket.Attach(link.local, nullptr, 2000);
        link.Send("ab");
        // Two of the four bytes are there when the peer closes, so ReadExact has to fail rather
        // than return a short count.
        std::thread peer([&] {
            std::this_thread::sleep_for(50ms);
            close(link.peer);
            link.peer = -1;
        });
        char buffer[4];
        auto [code, took] = FailureOf([&] { socket.ReadExact(buffer, sizeof buffer); });
        peer.join();
        EXPECT_EQ(code, CIOException::kFailedRead);
        EXPECT_EQ(CIOException(code).GetMessage(), "Failed read");
    }
    {  // Nothing arrives within the time-out.
        Loopback link;
        CBufferedSocket socket;
        socket.Attach(link.local, nullptr, 150);
        char buffer[1];
        auto [code, took] = FailureOf([&] { socket.ReadSome(buffer, 1); });
        EXPECT_EQ(code, CIOException::kTimeout);
        // The lower bound leaves a little slack below the 150 ms time-out, and the upper one is
        // wide so that a busy machine does not fail the test.
        EXPECT_GE(took, 140ms);
        EXPECT_LT(took, 5000ms);
    }
    {  // The peer resets the connection: the send reports it.
        Loopback link;
        CBufferedSocket socket;
        socket.Attach(link.local, nullptr, 2000);
        link.Reset();
        // Gives the reset time to arrive. The single byte written next merely enters the buffer,
        // so the error comes up in Flush.
        std::this_thread::sleep_for(20ms);
        socket.Write("x", 1);
        auto [code, took] = FailureOf([&] { socket.Flush(); });
        // This is the Winsock number for a reset connection, not the errno value of the platform.
        EXPECT_EQ(code, 10054u);
        EXPECT_EQ(CIOException(code).GetMessage(), "Connection reset by peer");
    }
}

TEST(BufferedSocket, AbortEndsAWaitAtOnce) {
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "read" : "write");
        Loopback link;
        CEvent abort;
        CBufferedSocket socket;
        // The time-out of 30 seconds is far above the 5 seconds allowed below, so a wait that
        // ignored the abort could not pass.
        socket.Attach(link.local, &abort, 30000);
        if (!reading) {
            // Fill the connection until a send has to wait for the peer.
            const int small = 4096;
            setsockopt(link.local, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        }
        std::thread operatorThread([&] {
            std::this_thread::sleep_for(100ms);
            abort.Set();
        });
        auto [code, took] = FailureOf([&] {
            if (reading) {
                char buffer[1];
                socket.ReadExact(buffer, 1);
            } else {
                const std::vector<char> block(CBufferedSocket::kBufferSize, 'x');
                // The peer reads nothing, so the buffers on both sides fill up and a Write has to
                // wait. The count merely bounds the loop; the abort is expected to leave it by
                // exception.
                for (int i = 0; i < 100000; ++i)
                    socket.Write(block.data(), block.size());
            }
        });
        operatorThread.join();
        EXPECT_EQ(code, CIOException::kAborted);
        EXPECT_LT(took, 5000ms);
    }
}

TEST(BufferedSocket, CloseEndsAReadInProgressOnAnotherThread) {
    Loopback link;
    CBufferedSocket socket;
    socket.Attach(link.local, nullptr, 30000);
    std::uint32_t code = 0;
    std::thread worker([&] {
        code = FailureOf([&] {
                   char buffer[1];
                   socket.ReadExact(buffer, 1);
               }).first;
    });
    // Gives the worker time to enter its read, so that Close meets a wait in progress.
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    socket.Close(false);
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5000ms);
    // Closing from another thread counts as a failed read, not as an abort. The join above makes
    // it valid to read code here.
    EXPECT_EQ(code, CIOException::kFailedRead);
    EXPECT_FALSE(socket.IsAttached());
    // The peer sees the connection end.
    EXPECT_EQ(link.Receive(), "");
}

TEST(BufferedSocket, CloseFlushesWhenAskedAndAttachingTwiceIsRefused) {
    Loopback link;
    {
        CBufferedSocket socket;
        socket.Attach(link.local, nullptr, 2000);
        // The refused socket is not taken over: the peer end stays with the test, which still
        // receives on it below.
        EXPECT_THROW(socket.Attach(link.peer, nullptr, 2000), CAPPException);
        socket.Write("bye", 3);
        socket.Close(true);
        socket.Close(true);  // a closed socket stays closed
    }
    EXPECT_EQ(link.Receive(), "bye");
}

TEST(SocketFile, ReadsWholeOrPartialCountsAndRefusesWorkOnceDetached) {
    Loopback link;
    CBufferedSocket socket;
    socket.Attach(link.local, nullptr, 2000);
    // Both files share one socket and differ in the flag: with true, Read returns the 3 bytes that
    // came although 8 were asked for; with false, it waits for the full count, here 5 bytes from
    // two sends.
    CSocketFile exact(socket, false), partial(socket, true);
    link.Send("abc");
    char buffer[8];
    EXPECT_EQ(partial.Read(buffer, sizeof buffer), 3u);
    std::thread peer([&] {
        link.Send("de");
        std::this_thread::sleep_for(30ms);
        link.Send("fgh");
    });
    EXPECT_EQ(exact.Read(buffer, 5), 5u);
    peer.join();
    EXPECT_EQ(std::string(buffer, 5), "defgh");

    exact.Write("reply", 5);
    // The five bytes are still in the socket's output buffer, as Write alone sends nothing until a
    // buffer is full.
    EXPECT_EQ(link.Receive(50ms), "");
    exact.Flush();
    EXPECT_EQ(link.Receive(), "reply");

    exact.Detach();
    EXPECT_FALSE(exact.IsOpen());
    EXPECT_THROW(exact.Read(buffer, 1), CAPPException);
}

TEST(BufferedSocket, FailedNameLookupsTakeTheHostNotFoundCodes) {
    struct Case {
        int lookupResult;
        std::uint32_t code;
        const char* text;
    };
    // The resolver's results are passed in directly, so no real lookup takes place. Each must map
    // to its Winsock code, and that code to its text.
    const Case cases[] = {
        {EAI_NONAME, 11001, "Host not found"},
        {EAI_AGAIN, 11002, "Nonauthoritative host not found"},
        {EAI_FAIL, 11003, "Nonrecoverable error"},
        {EAI_NODATA, 11004, "Valid name, no data record of requested type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookupResult);
        EXPECT_EQ(NameLookupErrorCode(c.lookupResult), c.code);
        EXPECT_EQ(CIOException(c.code).GetMessage(), c.text);
    }
}
