/*
 * Sends pointer, button and key events through the XTest extension, over a connection that each
 * object opens for itself and closes at its end. Press, Release, Keys and Type queue their events
 * with Xlib and finish with XSync, which waits until the server has processed them. Key input goes
 * through KeyCode, which finds the server's keycode for a keysym or throws.
 */
#include "XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <stdexcept>
#include <vector>

namespace xvfbtest {

XTestInput::XTestInput(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display)
        throw std::runtime_error("cannot connect to the X server on " + display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        XCloseDisplay(m_display);
        throw std::runtime_error("the X server on " + display + " has no XTest extension");
    }
}

XTestInput::~XTestInput() {
    XCloseDisplay(m_display);
}

void XTestInput::Press(QPoint point) {
    // Screen -1 is the one the pointer is on. The motion comes first because the button event
    // carries no position.
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::Release(QPoint point) {
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}

unsigned char XTestInput::KeyCode(unsigned long keysym) {
    // The member function hides Xlib's type of the same name, hence the "::".
    const ::KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code == 0)
        throw std::runtime_error("the X server's keyboard has no key for keysym " + std::to_string(keysym));
    return code;
}

void XTestInput::Keys(std::initializer_list<const char*> names) {
    std::vector<unsigned char> held;
    for (const char* name : names) {
        const KeySym keysym = XStringToKeysym(name);
        if (keysym == NoSymbol)
            throw std::runtime_error(std::string("no X key is named ") + name);
        held.push_back(KeyCode(keysym));
        XTestFakeKeyEvent(m_display, held.back(), True, CurrentTime);
    }
    // Last pressed, first released: {"Control_L", "a"} lets go of "a" while Control is still down.
    for (auto key = held.rbegin(); key != held.rend(); ++key)
        XTestFakeKeyEvent(m_display, *key, False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::Type(const std::string& text) {
    const unsigned char shift = KeyCode(XK_Shift_L);
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E)
            throw std::runtime_error("Type takes printable ASCII only");
        // The keysyms of printable ASCII are the characters' codes.
        const KeySym keysym = c;
        const unsigned char code = KeyCode(keysym);
        // Level 0 is the key without Shift. For 'A' (0x41) it gives 'a' (0x61), so Shift is held;
        // for 'a' the two match.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    }
    XSync(m_display, False);
}

}  // namespace xvfbtest
