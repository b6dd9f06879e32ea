#pragma once
// An X server of the test's own (Xvfb on a free display, the size of a
// kiosk's screen), with or without a window manager (openbox, as a desktop
// machine runs one), and the test's connection to it: what is on the screen,
// which top-level windows are mapped, and touches sent through the server
// (XTest) as a touch screen's driver sends them.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "XTestInput.h"

typedef struct _XDisplay Display;
typedef struct xcb_connection_t xcb_connection_t;

namespace xvfbtest {

class XvfbSession {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    enum class WindowManager { None, Openbox };
    // "NoWindowManager" or "Openbox", for test and folder names.
    static const char* NameOf(WindowManager manager) {
        return manager == WindowManager::Openbox ? "Openbox" : "NoWindowManager";
    }

    // Starts the server, connects and, when asked, starts the window manager
    // and waits until it manages the screen; throws when any of it fails.
    // The server's and the manager's output, and the manager's own files, go
    // to folder.
    explicit XvfbSession(const std::filesystem::path& folder, WindowManager manager = WindowManager::None);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // ":N", for a program's DISPLAY.
    const std::string& DisplayName() const { return m_name; }

    // The whole screen as the server holds it.
    QImage Grab();

    struct Window {
        unsigned long id;
        QRect geometry;
        std::string name;
    };
    // The programs' mapped top-level windows, bottom first, each at its
    // place on the screen. Under a window manager a program's window sits
    // inside the frame the manager gives it; the program's window is listed,
    // not the frame.
    std::vector<Window> MappedWindows();

    // Every top-level window the server holds, mapped or not, as it stands
    // at the top (a window manager that has not yet taken a new window on
    // leaves it there, unmapped).
    std::vector<Window> TopLevelWindows();

    // Holds the window manager still (SIGSTOP) and lets it go on (SIGCONT),
    // as a busy manager takes its time to take a new window on. The manager
    // is never left stopped while it has the server to itself (a grab): the
    // server, and every program on it, would wait for it. Nothing happens
    // without a window manager.
    void HoldWindowManager();
    void ReleaseWindowManager();

    // A finger down at point, and up again (screen coordinates).
    void Press(QPoint point);
    void Release(QPoint point);

private:
    void StartOpenbox(const std::filesystem::path& folder);
    bool Managed();
    bool ManagerStopped();
    bool ServerAnswers(int ms);

    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_manager;
    Display* m_display = nullptr;
    std::unique_ptr<XTestInput> m_input;
    xcb_connection_t* m_probe = nullptr;  // asks the server whether it answers, without waiting for ever
    std::string m_name;
};

}  // namespace xvfbtest
