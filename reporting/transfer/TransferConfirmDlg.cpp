/*
 * Shows the connection settings and lets the official accept, cancel or change them. m_params is a
 * reference to the caller's object, so loading and editing write straight into it, and later
 * cancelling does not undo them. DoModal loads and shows the values before the event loop runs;
 * Change goes through the edit dialog and then shows them again.
 */
#include "reporting/transfer/TransferConfirmDlg.h"

#include <QLabel>
#include <QPushButton>

#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/transfer/EditTransferParamsDlg.h"

namespace {

CDialogTemplate ConfirmTemplate() {
    using Kind = CDialogTemplate::Kind;
    using D = CTransferConfirmDlg;
    return CDialogTemplate(240, 110, "MS Sans Serif", 8,
                           {{D::IDC_OPERATION, Kind::CenteredText, "", 10, 8, 220, 12},
                            {-1, Kind::Text, "Connection:", 10, 28, 55, 10},
                            {D::IDC_TYPE, Kind::Text, "", 70, 28, 160, 10},
                            {-1, Kind::Text, "Host:", 10, 42, 55, 10},
                            {D::IDC_HOST, Kind::Text, "", 70, 42, 160, 10},
                            {-1, Kind::Text, "Phone:", 10, 56, 55, 10},
                            {D::IDC_PHONE, Kind::Text, "", 70, 56, 160, 10},
                            {IDOK, Kind::DefPushButton, "Ok", 10, 80, 65, 20},
                            {IDCANCEL, Kind::PushButton, "Cancel", 87, 80, 65, 20},
                            {D::IDC_CHANGE, Kind::PushButton, "Change", 165, 80, 65, 20}},
                           true, "Transfer");
}

// An id that is missing or does not belong to a label is passed over without an error.
void SetPlainText(QWidget* dialog, int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(dialog, id))) {
        label->setTextFormat(Qt::PlainText);  // host values are never markup
        label->setText(AnsiToQString(text));
    }
}

}  // namespace

CTransferConfirmDlg::CTransferConfirmDlg(CTransferParams& params, std::string operation, QWidget* parent)
    : QDialog(parent), m_params(params), m_operation(std::move(operation)) {
    ConfirmTemplate().Build(this);
    setWindowTitle("Transfer");
    // The buttons end the dialog with the platform's ids, which is what DoModal compares with.
    connect(qobject_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            [this] { done(IDCANCEL); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(this, IDC_CHANGE)), &QPushButton::clicked, this,
            [this] { OnChange(); });
}

bool CTransferConfirmDlg::OnInitDialog() {
    try {
        LoadTransferParams();
    } catch (const CException& e) {
        PlatformMessageBox(CaughtErrorText(e), "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    // The template leaves the value labels empty, so they have to be filled once the parameters
    // are loaded.
    ShowValues();
    return true;
}

int CTransferConfirmDlg::DoModal() {
    if (!OnInitDialog())
        return IDCANCEL;
    // Escape or closing the window ends exec with Qt's reject code, which also comes back as
    // IDCANCEL.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CTransferConfirmDlg::ShowValues() {
    SetPlainText(this, IDC_OPERATION, m_operation);
    SetPlainText(this, IDC_TYPE, m_params.TypeName);
    SetPlainText(this, IDC_HOST, m_params.Host);
    SetPlainText(this, IDC_PHONE, m_params.Phone);
}

int CTransferConfirmDlg::RunEditDialog(CTransferParams& params) {
    // The edit dialog works on its own copy, so params changes only on IDOK.
    CEditTransferParamsDlg dialog(this, params);
    const int result = dialog.DoModal();
    if (result == IDOK)
        params = dialog.m_params;
    return result;
}

void CTransferConfirmDlg::OnChange() {
    // RunEditDialog can be overridden, and the copy keeps m_params as it was whatever an override
    // does to its argument before returning something other than IDOK.
    CTransferParams copy = m_params;
    if (RunEditDialog(copy) != IDOK)
        return;
    // Taken over before saving, so when the save fails the new values still hold for this transfer
    // and only the stored settings stay behind.
    m_params = copy;
    try {
        // Parameters from another source are not written to the settings; their changes live only
        // in the caller's object.
        if (m_params.source == CTransferParams::kFromRegistry)
            SaveTransferParams(m_params);
    } catch (const CException& e) {
        PlatformMessageBox(CaughtErrorText(e), "Error", MB_OK | MB_ICONERROR);
    }
    // Also reached after a failed save, so the labels match what the transfer will use.
    ShowValues();
}
