/*
 * Delivers trace text to a per-user datagram socket, opened afresh for each message so that a
 * listener may come and go, or to standard error.
 */
#include "platform/TraceChannel.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::string TraceListenerPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/marvessa-trace.sock";
    return "/tmp/marvessa-trace-" + std::to_string(getuid()) + ".sock";
}

bool SendToTraceListener(const char* data, std::size_t size) {
    const std::string path = TraceListenerPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, so a path that exactly fills sun_path is refused, not
    // cut.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // Non-blocking, so a listener with a full queue costs this datagram instead of stalling the
    // caller.
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ssize_t sent = sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    close(fd);
    return sent == static_cast<ssize_t>(size);
}

void WriteDebuggerOutput(const char* data, std::size_t size) {
    // write may take only part of the text, so the loop goes on from there.
    while (size > 0) {
        ssize_t written = write(STDERR_FILENO, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}
