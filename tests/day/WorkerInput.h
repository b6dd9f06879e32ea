#pragma once
// A poll worker's keyboard and mouse on the ordinary widgets of the station
// and the card programming tool, as Qt's test events deliver them: clicks
// where the widget takes them, keys into the widget that has them.

#include <QPushButton>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "platform/qt/DialogTemplate.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QWidget;

namespace day {

// A dialog's control by its id (a push button unless told), failing the
// test when the dialog has none of that kind.
template <class Widget = QPushButton>
Widget* Control(QWidget* dialog, int id) {
    auto* widget = qobject_cast<Widget*>(GetDlgItem(dialog, id));
    EXPECT_NE(widget, nullptr) << "no control " << id << " of that kind";
    return widget;
}

// Clicks a push button, or a check box on its box.
void Click(QAbstractButton* button);
// Clicks the check box until it shows `ticked`.
void SetTicked(QCheckBox* box, bool ticked);
// Clicks into the edit and replaces its text by typing.
void Type(QLineEdit* edit, const QString& text);
// Moves the list's selection with the arrow keys until it shows `text`;
// false when the list has no such entry.
bool Choose(QComboBox* combo, const QString& text);
// Opens the menu on the bar and clicks its item `text`; false when the
// item is not there or not enabled.
bool ChooseMenuItem(QMenuBar* bar, QMenu* menu, const QString& text);

// An ANSI name of the election as the widgets show it.
QString Shown(const std::string& ansi);

}  // namespace day
