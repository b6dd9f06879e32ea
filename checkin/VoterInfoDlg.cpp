/*
 * Shows the voter's registration data for editing and packs it into the fixed-width block. Texts
 * move from the edits to m_fields when OK is pressed, and CopyTo then moves them into a
 * RegistrationRecord. One index, 0 to 7, names the same field in the edits, m_fields, kOffsets,
 * kWidths and kMaxChars, so these must keep the same order.
 */
#include "checkin/VoterInfoDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "checkin/AnsiEdit.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"

// Zeroes the whole field first, so no tail of a longer earlier text remains. For field 6 (offset
// 165, width 2) "Ohio" is stored as "Oh", and "O" as one letter and a zero byte. The index is not
// checked and must be 0 to 7.
void RegistrationRecord::SetField(int i, const std::string& text) {
    char* field = bytes.data() + kOffsets[i];
    std::memset(field, 0, static_cast<std::size_t>(kWidths[i]));
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(kWidths[i])));
}

// The length is capped at the width because a full field has no zero byte and the next field
// follows directly.
std::string RegistrationRecord::FieldText(int i) const {
    const char* field = Field(i);
    return std::string(field, strnlen(field, static_cast<std::size_t>(kWidths[i])));
}

namespace {

// Dialog 133.
const CDialogTemplate& VoterInfoTemplate() {
    using Kind = CDialogTemplate::Kind;
    static const CDialogTemplate dialog(
        260, 150, "MS Sans Serif", 8,
        {{-1, Kind::Text, "Last Name", 7, 9, 50, 8},
         {CVoterInfoDlg::IDC_LAST_NAME, Kind::Edit, "", 60, 7, 120, 13},
         {-1, Kind::Text, "First Name", 7, 27, 50, 8},
         {CVoterInfoDlg::IDC_FIRST_NAME, Kind::Edit, "", 60, 25, 120, 13},
         {-1, Kind::Text, "M.I.", 188, 27, 20, 8},
         {CVoterInfoDlg::IDC_MIDDLE_INITIAL, Kind::Edit, "", 210, 25, 16, 13},
         {-1, Kind::Text, "Birth Year", 7, 45, 50, 8},
         {CVoterInfoDlg::IDC_BIRTH_YEAR, Kind::Edit, "", 60, 43, 30, 13},
         {-1, Kind::Text, "Address", 7, 63, 50, 8},
         {CVoterInfoDlg::IDC_STREET, Kind::Edit, "", 60, 61, 190, 13},
         {-1, Kind::Text, "City", 7, 81, 50, 8},
         {CVoterInfoDlg::IDC_CITY, Kind::Edit, "", 60, 79, 110, 13},
         {-1, Kind::Text, "State", 7, 99, 50, 8},
         {CVoterInfoDlg::IDC_STATE, Kind::Edit, "", 60, 97, 20, 13},
         {-1, Kind::Text, "Zip", 90, 99, 20, 8},
         {CVoterInfoDlg::IDC_ZIP, Kind::Edit, "", 110, 97, 30, 13},
         {IDOK, Kind::DefPushButton, "OK", 70, 126, 50, 14},
         {IDCANCEL, Kind::PushButton, "Cancel", 140, 126, 50, 14}},
        true, "Voter Information");
    return dialog;
}

}  // namespace

CVoterInfoDlg::CVoterInfoDlg(QWidget* parent) : QDialog(parent) {
    VoterInfoTemplate().Build(this);
    for (int i = 0; i < RegistrationRecord::kFieldCount; ++i) {
        m_edits[i] = static_cast<QLineEdit*>(GetDlgItem(this, kEditIds[i]));
        MakeAnsiEdit(m_edits[i], kMaxChars[i]);
    }
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

// True copies the edits into m_fields, false copies m_fields into the edits.
void CVoterInfoDlg::UpdateData(bool saveAndValidate) {
    for (int i = 0; i < RegistrationRecord::kFieldCount; ++i) {
        if (saveAndValidate)
            m_fields[i] = AnsiText(m_edits[i]);
        else
            SetAnsiText(m_edits[i], m_fields[i]);
    }
}

// The texts are taken before the dialog closes with OK. Cancel goes to reject, which leaves
// m_fields as it was.
void CVoterInfoDlg::accept() {
    UpdateData(true);
    QDialog::accept();
}

void CVoterInfoDlg::CopyTo(RegistrationRecord& record) const {
    for (int i = 0; i < RegistrationRecord::kFieldCount; ++i)
        record.SetField(i, m_fields[i]);
}
