/*
 * Lets a person type the card record that a reader would otherwise supply. Ask builds the dialog
 * from the initial values in Fields, runs it and turns the fields into a CCardRecord. The controls
 * reach the fields only through accept and TakeControls, which is why a cancelled dialog still
 * yields the initial values.
 */
#include "cardlib/TestCardInfoDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "cardlib/DialogText.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

// The ids must run on without gaps in the order of the labels in CardTemplate, which computes each
// edit's id as IDC_TYPE + i.
enum { IDC_TYPE = 1000, IDC_ID, IDC_PARTY, IDC_LEVEL1, IDC_LEVEL2, IDC_LEVEL3, IDC_PIN, IDC_BYACCLEVEL };

CDialogTemplate CardTemplate() {
    using Kind = CDialogTemplate::Kind;
    std::vector<CDialogTemplate::Item> items;
    const char* labels[] = {"Type", "ID", "Party", "Level 1", "Level 2", "Level 3", "PIN", "ByAccLevel"};
    // Rows are 16 units apart: the eighth edit starts at 7 + 16 * 7 = 119 and ends at 131, inside
    // the height of 138.
    for (int i = 0; i < 8; ++i) {
        items.push_back({-1, Kind::Text, labels[i], 7, 9 + 16 * i, 50, 8});
        items.push_back({IDC_TYPE + i, Kind::Edit, "", 60, 7 + 16 * i, 90, 12});
    }
    items.push_back({1, Kind::DefPushButton, "OK", 160, 7, 50, 14});
    items.push_back({2, Kind::PushButton, "Cancel", 160, 24, 50, 14});
    return CDialogTemplate(217, 138, "MS Sans Serif", 8, items, true, "Dialog");
}

// A whole decimal number within [low, high].
bool TakeNumber(const QLineEdit* edit, long low, long high, int& value) {
    bool ok = false;
    // Blanks around the number are dropped, so " 48 " gives 48, while an empty text or "4x" fails.
    // The range is tested on the long, before it is narrowed to int.
    const long number = edit->text().trimmed().toLong(&ok);
    if (!ok || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

CTestCardInfoDialog::CTestCardInfoDialog(QWidget* parent) : QDialog(parent) {
    CardTemplate().Build(this);
    Edit(IDC_TYPE)->setText(QString::number(m_fields.type));
    Edit(IDC_ID)->setText(AnsiToQString(m_fields.id));
    Edit(IDC_PARTY)->setText(QString::number(m_fields.party));
    Edit(IDC_LEVEL1)->setText(QString::number(m_fields.level1));
    Edit(IDC_LEVEL2)->setText(QString::number(m_fields.level2));
    Edit(IDC_LEVEL3)->setText(QString::number(m_fields.level3));
    Edit(IDC_PIN)->setText(AnsiToQString(m_fields.pin));
    Edit(IDC_BYACCLEVEL)->setText(QString::number(m_fields.byAccLevel));
    // accept is virtual, so this connection reaches the override below and its checks.
    connect(static_cast<QPushButton*>(GetDlgItem(this, 1)), &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(GetDlgItem(this, 2)), &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CTestCardInfoDialog::Edit(int id) const {
    return static_cast<QLineEdit*>(GetDlgItem(const_cast<CTestCardInfoDialog*>(this), id));
}

bool CTestCardInfoDialog::TakeControls() {
    const struct {
        int id;
        int* field;
        long low, high;
    } numbers[] = {{IDC_TYPE, &m_fields.type, INT32_MIN, INT32_MAX},       {IDC_PARTY, &m_fields.party, INT32_MIN, INT32_MAX},
                   {IDC_LEVEL1, &m_fields.level1, INT32_MIN, INT32_MAX},   {IDC_LEVEL2, &m_fields.level2, INT32_MIN, INT32_MAX},
                   {IDC_LEVEL3, &m_fields.level3, INT32_MIN, INT32_MAX},   {IDC_BYACCLEVEL, &m_fields.byAccLevel, 0, 255}};
    // Checked in full before any field changes, so a refused OK keeps them.
    int values[std::size(numbers)];
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        if (!TakeNumber(Edit(numbers[i].id), numbers[i].low, numbers[i].high, values[i])) {
            // The upper limit of 255 also picks the message, so another field given that limit
            // would show the byte wording too.
            PlatformMessageBox(numbers[i].high == 255 ? "Please enter an integer between 0 and 255."
                                                      : "Please enter an integer.",
                               "Passlet", MB_OK | MB_ICONWARNING);
            Edit(numbers[i].id)->setFocus();
            Edit(numbers[i].id)->selectAll();
            return false;
        }
    }
    // Reached only when all six numbers passed.
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        *numbers[i].field = values[i];
    m_fields.id = WidgetTextToAnsi(Edit(IDC_ID)->text());
    m_fields.pin = WidgetTextToAnsi(Edit(IDC_PIN)->text());
    return true;
}

void CTestCardInfoDialog::accept() {
    // Without the base call the dialog stays open for another try.
    if (TakeControls())
        QDialog::accept();
}

CCardRecord CTestCardInfoDialog::Fields::Record() const {
    CCardRecord record;
    record.Type = type;
    FillField(record.ID, id);
    record.Party = party;
    record.Level1 = level1;
    record.Level2 = level2;
    record.Level3 = level3;
    FillField(record.PIN, pin);
    // The cast loses nothing: the initial value is 48 and TakeControls admits only 0 to 255.
    record.ByAccLevel = static_cast<std::uint8_t>(byAccLevel);
    return record;
}

CCardRecord CTestCardInfoDialog::Ask(QWidget* parent) {
    // The cast also fails for a QCoreApplication that is no QApplication. Widgets can't be created
    // then, so the initial values are returned without a dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Fields().Record();
    CTestCardInfoDialog dialog(parent);
    dialog.exec();
    return dialog.Values().Record();
}
