#pragma once
// Dialog 506, "Edit Transfer Parameters": the connection type (the local
// network or one of the machine's modems), the host, and for a modem the phone
// number, user name and password, typed on the on-screen keyboard. The limits
// are checked on OK; a longer value that was given is kept as it is, never cut.

#include <QDialog>
#include <functional>
#include <string>

#include "reporting/transfer/TransferParams.h"

class QComboBox;
class QLineEdit;

class CEditTransferParamsDlg : public QDialog {
public:
    enum : int {
        IDD = 506,
        IDC_KEYBOARD_FRAME = 2003,
        IDC_HOST = 2022,
        IDC_PHONE = 2026,
        IDC_USERNAME = 2028,
        IDC_PASSWORD = 2029,
        IDC_TYPE = 2030,
    };
    static constexpr int kHostLimit = 24;
    static constexpr int kPhoneLimit = 128;
    static constexpr int kUserNameLimit = 256;
    static constexpr int kPasswordLimit = 256;

    // Makes the on-screen keyboard in the frame's rectangle (the dialog is its
    // parent); without one set, the typewriter keyboard (layout 0).
    using KeyboardFactory = std::function<QWidget*(QWidget* parent, const QRect& frame)>;
    static void SetKeyboardFactory(KeyboardFactory factory);

    CEditTransferParamsDlg(QWidget* parent, const CTransferParams& params);

    // Fills the type list, selects the entry equal to TypeName (else the
    // first), enables the fields, makes the keyboard. A failure is reported
    // and the dialog ends with Cancel; false then.
    bool OnInitDialog();
    int DoModal();

    void FillTypeCombo();
    // Phone, user name and password are enabled exactly for a modem.
    void OnSelchangeType();
    // Takes the fields (limits checked: an overlong one is reported and the
    // dialog stays open) and closes with OK.
    void OnOK();

    CTransferParams m_params;  // the result once the dialog ended with OK

private:
    QComboBox* m_type;
    QLineEdit* m_host;
    QLineEdit* m_phone;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QWidget* m_keyboard = nullptr;
};
