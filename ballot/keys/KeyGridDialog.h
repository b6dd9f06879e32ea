#pragma once
// A terminal dialog that draws its own elements (a key grid among them) over
// the whole of its parent's window: it is the window those elements repaint
// through, and it passes left-button presses (double clicks too, so a quick
// second touch still types) and releases on to OnLButtonDown and OnLButtonUp
// in client coordinates. The write-in dialog and the administrator's PIN
// dialog are made this way.

#include <QDialog>
#include <QPoint>

#include "ballot/BallotWindow.h"

class CKeyGridDialog : public QDialog, protected CBallotWindow {
public:
    explicit CKeyGridDialog(QWidget* parent) : QDialog(parent) {}

    // A touch at point and its release.
    virtual void OnLButtonDown(QPoint point) = 0;
    virtual void OnLButtonUp(QPoint point) = 0;

protected:
    // Fills the parent's window, keeping the template's layout in the middle.
    void CoverParent();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // CBallotWindow: no capture is needed, the dialog covers the screen.
    void InvalidateRect(const QRect& rect, bool erase) override;
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override;
};
