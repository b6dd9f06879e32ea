/*
 * Spreads a dialog over its parent's window with its child widgets kept centred, and passes its
 * elements' repaint requests to Qt.
 */
#include "ballot/keys/KeyGridDialog.h"

void CKeyGridDialog::CoverParent() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const QRect area = parent->window()->geometry();
    // Measured before the resize: a dialog 400 wide in a window 1000 wide moves its children 300
    // right.
    const QPoint shift((area.width() - width()) / 2, (area.height() - height()) / 2);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->move(child->pos() + shift);
    setFixedSize(area.size());
    move(area.topLeft());
}

void CKeyGridDialog::InvalidateRect(const QRect& rect, bool /*erase*/) { update(rect); }

QRect CKeyGridDialog::GetClientRect() const { return rect(); }
