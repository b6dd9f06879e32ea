/*
 * Starts Xvfb, learns its display number through a pipe, and then talks to it over three separate
 * connections: m_display for queries and pictures, m_input for touches, and m_probe for asking
 * with a time limit whether the server answers. Openbox, when wanted, comes last, since waiting
 * for it already needs m_display. The window lists walk the server's window tree, and under a
 * manager they look inside its frames for the program's window. Holding the manager combines
 * signals, its state in /proc and the probe, so that it is not left stopped while the server is
 * grabbed.
 */
#include "XvfbSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace xvfbtest {
namespace {

// The display number the server writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    // One deadline covers the whole number, so each poll gets only the time that is left. The text
    // "99" and a newline comes back as "99".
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
    // Xlib's default handler would end the process. With this one the failed call returns and its
    // caller sees the failing status.
    return 0;
}

bool HasProperty(Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit unit at most, as only the presence matters. A missing property still
    // gives Success, with type None, so both are checked.
    const bool found = XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data) == Success &&
                       type != None;
    if (data)
        XFree(data);
    return found;
}

// The program's window at or below window: the one a window manager marks
// with WM_STATE when it takes it on. 0 when there is none.
::Window ClientWindow(Display* display, ::Window window, Atom wmState) {
    if (HasProperty(display, window, wmState))
        return window;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    ::Window client = 0;
    // Searches depth first and stops at the first match. A child that has vanished meanwhile
    // yields 0, and the search goes on with the next one.
    for (unsigned int i = 0; i < count && !client; ++i)
        client = ClientWindow(display, children[i], wmState);
    if (children)
        XFree(children);
    return client;
}

}  // namespace

XvfbSession::XvfbSession(const std::filesystem::path& folder, WindowManager manager) {
    int fds[2];
    // Close-on-exec keeps the pipe's ends out of other programs the test starts; the write end is
    // named in inheritedFds for the server.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    ChildProcess::Options server;
    // With -displayfd the server picks a free display number itself and writes it to the pipe.
    // -noreset keeps it from resetting when its last client leaves.
    server.arguments = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp",
                        "-nocursor", "-noreset"};
    server.output = folder / "xvfb.log";
    server.inheritedFds = {fds[1]};
    try {
        m_server = std::make_unique<ChildProcess>(server);
        // Without closing this copy of the write end, the read would not see the end of the pipe
        // if the server died, and would wait out the full 20 seconds.
        close(fds[1]);
        m_name = ":" + ReadDisplayNumber(fds[0]);
    } catch (...) {
        close(fds[0]);
        throw;
    }
    close(fds[0]);
    // The handler is one for the whole process, not for one connection.
    XSetErrorHandler(IgnoreXError);
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display)
        throw std::runtime_error("cannot connect to Xvfb on " + m_name);
    m_input = std::make_unique<XTestInput>(m_name);
    // xcb can poll for a reply, where an Xlib query would block. xcb_connect does not return null
    // on failure, so the connection's error state is checked instead.
    m_probe = xcb_connect(m_name.c_str(), nullptr);
    if (xcb_connection_has_error(m_probe))
        throw std::runtime_error("cannot connect to Xvfb on " + m_name);
    if (manager == WindowManager::Openbox)
        StartOpenbox(folder);
}

void XvfbSession::StartOpenbox(const std::filesystem::path& folder) {
    // Its settings are the distribution's; what it writes stays in the test's folder.
    const std::filesystem::path home = folder / "openbox";
    std::filesystem::create_directories(home);
    ChildProcess::Options openbox;
    openbox.arguments = {"/usr/bin/openbox", "--sm-disable"};
    openbox.environment = {{"DISPLAY", m_name},
                           {"HOME", home.string()},
                           {"XDG_CONFIG_HOME", (home / "config").string()},
                           {"XDG_CACHE_HOME", (home / "cache").string()},
                           {"XDG_DATA_HOME", (home / "data").string()}};
    openbox.output = folder / "openbox.log";
    m_manager = std::make_unique<ChildProcess>(openbox);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Also ends early when openbox has exited, rather than waiting for the deadline.
    while (!Managed()) {
        if (!m_manager->Running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("openbox did not take the screen on " + m_name);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A window manager that has taken the screen names its check window on the root.
bool XvfbSession::Managed() {
    return HasProperty(m_display, DefaultRootWindow(m_display),
                       XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False));
}

// After this body the members go in reverse order of declaration: m_input closes its connection
// and the manager goes before m_server does.
XvfbSession::~XvfbSession() {
    ReleaseWindowManager();  // a held manager would not end
    if (m_probe)
        xcb_disconnect(m_probe);
    if (m_display)
        XCloseDisplay(m_display);
}

QImage XvfbSession::Grab() {
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        return {};
    // This QImage only borrows the XImage's pixels; copy() makes its own before XDestroyImage
    // frees them.
    QImage copy = QImage(reinterpret_cast<const uchar*>(image->data), kWidth, kHeight, image->bytes_per_line,
                         QImage::Format_RGB32)
                      .copy();
    XDestroyImage(image);
    return copy;
}

std::vector<XvfbSession::Window> XvfbSession::MappedWindows() {
    std::vector<Window> windows;
    const ::Window rootWindow = DefaultRootWindow(m_display);
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, rootWindow, &root, &parent, &children, &count))
        return windows;
    // XQueryTree lists children from the bottom of the stack up, and the result keeps that order.
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        // Without a window manager the top-level window is the program's own.
        ::Window client = m_manager ? ClientWindow(m_display, children[i], wmState) : children[i];
        // For a framed client the second query replaces the frame's attributes with the client's,
        // so the size below is the program's window. A frame without a client, or with an unmapped
        // one, is skipped.
        if (!client || (client != children[i] && (!XGetWindowAttributes(m_display, client, &attributes) ||
                                                  attributes.map_state != IsViewable)))
            continue;
        int x = 0, y = 0;
        ::Window inner = 0;
        // The attributes give a position relative to the parent. A client at (1, 20) in a
        // borderless frame at (100, 50) belongs at (101, 70) on the screen.
        XTranslateCoordinates(m_display, client, rootWindow, 0, 0, &x, &y, &inner);
        // Stays null when the window has no name, which is then listed as empty.
        char* name = nullptr;
        XFetchName(m_display, client, &name);
        windows.push_back({client, QRect(x, y, attributes.width, attributes.height), name ? name : ""});
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return windows;
}

// Takes the root's direct children as they are, so under a manager the frames are listed, not the
// windows inside. Names are left empty, and a window that vanishes during the walk is skipped.
std::vector<XvfbSession::Window> XvfbSession::TopLevelWindows() {
    std::vector<Window> windows;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, children[i], &attributes))
            windows.push_back({children[i], QRect(attributes.x, attributes.y, attributes.width, attributes.height), ""});
    }
    if (children)
        XFree(children);
    return windows;
}

void XvfbSession::HoldWindowManager() {
    if (!m_manager || !m_manager->Running())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && m_manager->Running()) {
        // kill returns before the process has stopped, so the loop below waits for the state to
        // show it.
        kill(m_manager->Pid(), SIGSTOP);
        while (!ManagerStopped() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The wait may have ended on the deadline, so the state is read again. A manager stopped
        // during its grab leaves the probe unanswered for 500 ms; it is then continued and stopped
        // anew after a pause.
        if (ManagerStopped() && ServerAnswers(500))
            return;
        // Stopped with the server held for it: let it finish and try again.
        kill(m_manager->Pid(), SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Each failed try has sent SIGCONT, so the manager is not left stopped here.
    throw std::runtime_error("cannot hold the window manager still");
}

void XvfbSession::ReleaseWindowManager() {
    if (m_manager && m_manager->Running())
        kill(m_manager->Pid(), SIGCONT);
}

bool XvfbSession::ManagerStopped() {
    // The state is the field after the command's name in parentheses.
    std::ifstream stat("/proc/" + std::to_string(m_manager->Pid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The last parenthesis is sought because the name may contain some itself. In "1234 (openbox)
    // S 1" it is at index 13 and the state at 15. An unreadable file gives an empty line and so
    // false.
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T';
}

bool XvfbSession::ServerAnswers(int ms) {
    // This request changes nothing and always has a reply. It must be flushed, or it could sit in
    // xcb's buffer while the poll waits for its answer.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(m_probe);
    xcb_flush(m_probe);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(m_probe, cookie.sequence, &reply, &error)) {
            std::free(reply);
            std::free(error);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Readable data need not be the whole reply, so the loop polls xcb again, with only the
        // remaining time to wait.
        pollfd ready{xcb_get_file_descriptor(m_probe), POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) {
            // A reply that arrives after the time limit is thrown away by xcb instead of being
            // kept for a caller who no longer asks.
            xcb_discard_reply(m_probe, cookie.sequence);
            return false;
        }
    }
}

void XvfbSession::Press(QPoint point) {
    m_input->Press(point);
}

void XvfbSession::Release(QPoint point) {
    m_input->Release(point);
}

}  // namespace xvfbtest
