#pragma once
// Input sent through an X server as its drivers send it (the XTest
// extension): a finger down and up at a place on the screen, keys pressed on
// the server's keyboard map. Each call returns once the server has taken the
// input; a program on the display reads it from there, focus and all.

#include <QPoint>
#include <initializer_list>
#include <string>

typedef struct _XDisplay Display;

namespace xvfbtest {

class XTestInput {
public:
    // Connects to the display (":N"); throws when it cannot, or when the
    // server has no XTest.
    explicit XTestInput(const std::string& display);
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // A finger down at point, and up again (screen coordinates).
    void Press(QPoint point);
    void Release(QPoint point);

    // Keys by their X names, each held down until the last is pressed, then
    // all let go: {"Return"}, {"Control_L", "a"}.
    void Keys(std::initializer_list<const char*> names);
    // Types printable ASCII text, with Shift where the keyboard map asks for it.
    void Type(const std::string& text);

private:
    unsigned char KeyCode(unsigned long keysym);

    Display* m_display = nullptr;
};

}  // namespace xvfbtest
