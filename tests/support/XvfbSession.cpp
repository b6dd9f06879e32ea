#include "XvfbSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace xvfbtest {
namespace {

// The display number the server writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0)
            throw std::runtime_error("Xvfb did not start");
        char c = 0;
        if (read(fd, &c, 1) != 1)
            throw std::runtime_error("Xvfb did not start");
        number += c;
    }
    number.pop_back();
    return number;
}

// Windows come and go while the test looks at them: a request about one that
// is gone fails, and the test reads that as the window not being there.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

XvfbSession::XvfbSession(const std::filesystem::path& logFile) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    ChildProcess::Options server;
    server.arguments = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp",
                        "-nocursor", "-noreset"};
    server.output = logFile;
    server.inheritedFds = {fds[1]};
    try {
        m_server = std::make_unique<ChildProcess>(server);
        close(fds[1]);
        m_name = ":" + ReadDisplayNumber(fds[0]);
    } catch (...) {
        close(fds[0]);
        throw;
    }
    close(fds[0]);
    XSetErrorHandler(IgnoreXError);
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display)
        throw std::runtime_error("cannot connect to Xvfb on " + m_name);
    m_input = std::make_unique<XTestInput>(m_name);
}

XvfbSession::~XvfbSession() {
    if (m_display)
        XCloseDisplay(m_display);
}

QImage XvfbSession::Grab() {
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage copy = QImage(reinterpret_cast<const uchar*>(image->data), kWidth, kHeight, image->bytes_per_line,
                         QImage::Format_RGB32)
                      .copy();
    XDestroyImage(image);
    return copy;
}

std::vector<XvfbSession::Window> XvfbSession::MappedWindows() {
    std::vector<Window> windows;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        XFetchName(m_display, children[i], &name);
        windows.push_back({children[i], QRect(attributes.x, attributes.y, attributes.width, attributes.height),
                           name ? name : ""});
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return windows;
}

void XvfbSession::Press(QPoint point) {
    m_input->Press(point);
}

void XvfbSession::Release(QPoint point) {
    m_input->Release(point);
}

}  // namespace xvfbtest
