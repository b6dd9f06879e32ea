/*
 * Binds a datagram socket where the tracing code looks for its listener and compares what arrives
 * with what was written. The listener has to exist before the write, because a datagram sent with
 * no socket bound is not kept for later. Three ways of handling long text are pinned down: Write
 * cuts at 1024 bytes, Trace throws above 511 characters, and TraceNoThrow cuts at 511.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "TestSupport.h"
#include "election/util/APPException.h"
#include "election/util/FileTrace.h"
#include "platform/TraceChannel.h"

namespace {

// A trace listener bound in a private runtime folder for one test.
class TraceListener {
public:
    TraceListener() {
        m_previous = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        // This has to precede the TraceListenerPath call below, so that the path is worked out
        // from the private folder.
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, TraceListenerPath().c_str());
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // Receiving gives up after two seconds, so a lost datagram yields an empty string and a
        // failed comparison instead of a hanging test.
        timeval timeout{2, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~TraceListener() {
        close(m_fd);
        setenv("XDG_RUNTIME_DIR", m_previous.c_str(), 1);
    }
    std::string Receive() {
        char buffer[4096];
        ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
        return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
    }

private:
    testsupport::TempDir m_runtime;
    std::string m_previous;
    int m_fd = -1;
};

}  // namespace

TEST(FileTrace, ListenerGetsTheFirst1024Bytes) {
    TraceListener listener;
    std::string text(1500, 'a');
    // Index 1023 is the last byte within the limit, so finding 'z' at the end shows that the first
    // 1024 bytes were sent.
    text[1023] = 'z';
    CFileTrace::Create().Write(text.data(), text.size());
    std::string received = listener.Receive();
    ASSERT_EQ(received.size(), 1024u);
    EXPECT_EQ(received.back(), 'z');
}

TEST(FileTrace, TraceLimitIs511Characters) {
    TraceListener listener;
    std::string fits(511, 'b');
    EXPECT_NO_THROW(Trace("%s", fits.c_str()));
    EXPECT_EQ(listener.Receive(), fits);

    std::string tooLong(512, 'c');
    EXPECT_THROW(Trace("%s", tooLong.c_str()), CAPPException);
}

TEST(FileTrace, NoThrowTraceCutsInsteadOfThrowing) {
    TraceListener listener;
    std::string tooLong(600, 'd');
    TraceNoThrow("%s", tooLong.c_str());
    EXPECT_EQ(listener.Receive(), std::string(511, 'd'));
}

TEST(FileTrace, WithoutListenerNothingFails) {
    testsupport::TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The new folder holds no socket: the low-level send reports false, and Trace must not turn
    // that into an exception.
    EXPECT_FALSE(SendToTraceListener("x", 1));
    EXPECT_NO_THROW(Trace("LogAppError:%s\n", "no listener"));
}
