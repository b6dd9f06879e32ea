/*
 * Lets a person type the eight registration texts that a card would otherwise supply. Ask runs the
 * dialog and then reads the texts straight from its controls, with no check and no copy kept in
 * between.
 */
#include "cardlib/TestRegInfoDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "cardlib/DialogText.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

// RegTemplate numbers the edits as IDC_LAST + i, so these ids must follow the order of its labels.
enum { IDC_LAST = 1001, IDC_FIRST, IDC_MIDDLE, IDC_YOB, IDC_STREET, IDC_CITY, IDC_STATE, IDC_ZIP };

CDialogTemplate RegTemplate() {
    using Kind = CDialogTemplate::Kind;
    std::vector<CDialogTemplate::Item> items;
    const char* labels[] = {"Last Name", "First Name", "Middle Initial", "YOB",
                            "Street Address", "City", "State", "Zip Code"};
    for (int i = 0; i < 8; ++i) {
        items.push_back({-1, Kind::Text, labels[i], 7, 9 + 16 * i, 55, 8});
        items.push_back({IDC_LAST + i, Kind::Edit, "", 65, 7 + 16 * i, 140, 12});
    }
    // There is no Cancel button. Closing the window or pressing Escape still ends the dialog, and
    // Ask doesn't look at how it ended.
    items.push_back({1, Kind::DefPushButton, "OK", 215, 7, 50, 14});
    return CDialogTemplate(272, 138, "MS Sans Serif", 8, items, true, "Voter Information");
}

}  // namespace

CTestRegInfoDialog::CTestRegInfoDialog(QWidget* parent) : QDialog(parent) {
    RegTemplate().Build(this);
    connect(static_cast<QPushButton*>(GetDlgItem(this, 1)), &QPushButton::clicked, this, &QDialog::accept);
}

CRegistrationRecord CTestRegInfoDialog::Record() const {
    auto text = [this](int id) {
        return WidgetTextToAnsi(static_cast<QLineEdit*>(GetDlgItem(const_cast<CTestRegInfoDialog*>(this), id))->text());
    };
    CRegistrationRecord record;
    FillField(record.Last, text(IDC_LAST));
    FillField(record.First, text(IDC_FIRST));
    FillField(record.Middle, text(IDC_MIDDLE));
    FillField(record.BirthYear, text(IDC_YOB));
    FillField(record.Street, text(IDC_STREET));
    FillField(record.City, text(IDC_CITY));
    FillField(record.State, text(IDC_STATE));
    FillField(record.Zip, text(IDC_ZIP));
    return record;
}

CRegistrationRecord CTestRegInfoDialog::Ask(QWidget* parent) {
    // Widgets need a QApplication; without one a default record is returned and no dialog is
    // built.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return CRegistrationRecord();
    CTestRegInfoDialog dialog(parent);
    dialog.exec();
    // The controls outlive exec because the dialog is a local object, so their texts can still be
    // read here.
    return dialog.Record();
}
