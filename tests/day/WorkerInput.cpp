/*
 * Drives widgets through simulated mouse and key events, so their own handlers run as they would
 * for a worker. Choose and ChooseMenuItem report a missing entry by returning false, while
 * SetTicked returns nothing and leaves the caller to check the box.
 */
#include "WorkerInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/qt/AnsiText.h"

namespace day {

void Click(QAbstractButton* button) {
    QPoint at = button->rect().center();
    if (qobject_cast<QCheckBox*>(button))
        at = QPoint(button->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void SetTicked(QCheckBox* box, bool ticked) {
    // The limit of two clicks ends the loop when a box does not respond.
    for (int tries = 0; tries < 2 && box->isChecked() != ticked; ++tries)
        Click(box);
}

void Type(QLineEdit* edit, const QString& text) {
    // The worker's window is the one in front; a click puts the cursor in the box.
    QWidget* window = edit->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000)) << "the window does not come to the front";
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    // Selecting all and deleting first empties the box even when text is empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

bool Choose(QComboBox* combo, const QString& text) {
    const int target = combo->findText(text);
    if (target < 0)
        return false;
    // From entry 0 to entry 3 takes three Downs; with nothing selected the index is -1, so the
    // keys go down too. The guard stops a list that does not move.
    for (int guard = 0; guard < combo->count() && combo->currentIndex() != target; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    return combo->currentIndex() == target;
}

bool ChooseMenuItem(QMenuBar* bar, QMenu* menu, const QString& text) {
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        // The mnemonic mark is dropped from a copy, so "&Open" matches "Open".
        if (action->text().remove(u'&') == text)
            item = action;
    }
    if (!item)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    if (!menu->isVisible() || !item->isEnabled()) {
        // A menu left open would take the clicks meant for other widgets.
        menu->hide();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    return true;
}

QString Shown(const std::string& ansi) {
    return AnsiToQString(ansi);
}

}  // namespace day
