#pragma once
// A terminal dialog that draws its own elements (a key grid among them) over
// the whole of its parent's window: it is the window those elements repaint
// through, and it takes each touch and its release once (CTouchSurface) in
// client coordinates. The write-in dialog and the administrator's PIN dialog
// are made this way.

#include <QDialog>

#include "ballot/BallotWindow.h"
#include "platform/qt/TouchSurface.h"

class CKeyGridDialog : public CTouchSurface<QDialog>, protected CBallotWindow {
public:
    explicit CKeyGridDialog(QWidget* parent) : CTouchSurface(parent) {}

protected:
    // Fills the parent's window, keeping the template's layout in the middle.
    void CoverParent();

    // CBallotWindow: no capture is needed, the dialog covers the screen.
    void InvalidateRect(const QRect& rect, bool erase) override;
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override;
};
