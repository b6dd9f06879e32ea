#pragma once
// An X server of the test's own (Xvfb on a free display, the size of a
// kiosk's screen) and the test's connection to it: what is on the screen,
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

namespace xvfbtest {

class XvfbSession {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Starts the server and connects; throws when either fails.
    explicit XvfbSession(const std::filesystem::path& logFile);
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
    // The mapped top-level windows, bottom first.
    std::vector<Window> MappedWindows();

    // A finger down at point, and up again (screen coordinates).
    void Press(QPoint point);
    void Release(QPoint point);

private:
    std::unique_ptr<ChildProcess> m_server;
    Display* m_display = nullptr;
    std::unique_ptr<XTestInput> m_input;
    std::string m_name;
};

}  // namespace xvfbtest
