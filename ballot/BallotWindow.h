#pragma once
// What the ballot and its elements need from the window they are shown in:
// repainting a rectangle, capturing the pointer while a button is held, and
// the client rectangle. The views implement it; the ballot logic itself
// needs no window and is driven without one in tests.

#include <QRect>

class CBallotWindow {
public:
    virtual ~CBallotWindow() = default;
    // Asks for the rectangle to be painted again; erase false keeps the
    // background that is there (the elements paint their own).
    virtual void InvalidateRect(const QRect& rect, bool erase) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual QRect GetClientRect() const = 0;
};
