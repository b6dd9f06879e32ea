/*
 * Lets the official edit a private copy of the transfer parameters. The constructor builds the
 * controls and fills in the text fields; DoModal then has OnInitDialog fill the type list and make
 * the keyboard before the event loop starts. OnOK is the one place here that changes m_params, and
 * it does so only when all the fields have passed their limits. After Cancel m_params therefore
 * still holds what the constructor was given, and a caller reads it only after IDOK.
 */
#include "reporting/transfer/EditTransferParamsDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "ballot/keys/KeyboardWnd.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

// One factory shared by all these dialogs. As a static inside the function it is created on first
// use, whatever the order of static initialisation elsewhere, and it stays empty until
// SetKeyboardFactory is called.
CEditTransferParamsDlg::KeyboardFactory& Keyboard() {
    static CEditTransferParamsDlg::KeyboardFactory factory;
    return factory;
}

CDialogTemplate EditTemplate() {
    using Kind = CDialogTemplate::Kind;
    using D = CEditTransferParamsDlg;
    // Controls with id -1 are fixed captions that the code never looks up. The keyboard frame is
    // only a placeholder: OnInitDialog takes its rectangle and hides it.
    return CDialogTemplate(
        400, 268, "MS Sans Serif", 8,
        {{-1, Kind::Text, "Connection:", 10, 10, 60, 10},
         {D::IDC_TYPE, Kind::ComboBox, "", 75, 8, 190, 14},
         {-1, Kind::Text, "Host:", 10, 28, 60, 10},
         {D::IDC_HOST, Kind::Edit, "", 75, 26, 190, 14},
         {-1, Kind::Text, "Phone:", 10, 46, 60, 10},
         {D::IDC_PHONE, Kind::Edit, "", 75, 44, 190, 14},
         {-1, Kind::Text, "User name:", 10, 64, 60, 10},
         {D::IDC_USERNAME, Kind::Edit, "", 75, 62, 190, 14},
         {-1, Kind::Text, "Password:", 10, 82, 60, 10},
         {D::IDC_PASSWORD, Kind::Edit, "", 75, 80, 190, 14},
         {IDOK, Kind::DefPushButton, "Ok", 290, 8, 100, 24},
         {IDCANCEL, Kind::PushButton, "Cancel", 290, 38, 100, 24},
         {D::IDC_KEYBOARD_FRAME, Kind::GroupBox, "", 10, 102, 380, 158}},
        true, "Edit Transfer Parameters");
}

}  // namespace

void CEditTransferParamsDlg::SetKeyboardFactory(KeyboardFactory factory) {
    Keyboard() = std::move(factory);
}

CEditTransferParamsDlg::CEditTransferParamsDlg(QWidget* parent, const CTransferParams& params)
    : QDialog(parent), m_params(params) {
    // Must come before the GetDlgItem calls below, which find the controls it makes.
    EditTemplate().Build(this);
    setWindowTitle("Edit Transfer Parameters");
    m_type = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_TYPE));
    m_host = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_HOST));
    m_phone = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_PHONE));
    m_userName = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_USERNAME));
    m_password = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_PASSWORD));
    m_password->setEchoMode(QLineEdit::Password);
    // The values go in whole, with no maximum length set on the edits, so a long stored value is
    // not cut by being shown. Limits are applied in OnOK.
    m_host->setText(AnsiToQString(m_params.Host));
    m_phone->setText(AnsiToQString(m_params.Phone));
    m_userName->setText(AnsiToQString(m_params.UserName));
    m_password->setText(AnsiToQString(m_params.Password));
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeType(); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            [this] { done(IDCANCEL); });
}

bool CEditTransferParamsDlg::OnInitDialog() {
    try {
        FillTypeCombo();
        // Entry 0 is the local network, so a TypeName that matches no listed modem falls back to
        // it. If the official then presses OK, that entry becomes the new TypeName.
        int selected = 0;
        for (int i = 0; i < m_type->count(); ++i) {
            if (WidgetTextToAnsi(m_type->itemText(i)) == m_params.TypeName) {
                selected = i;
                break;
            }
        }
        m_type->setCurrentIndex(selected);
        // Called directly because the combo box signals only a change of index: with entry 0
        // already current, setCurrentIndex(0) emits nothing and the fields would not be updated
        // here.
        OnSelchangeType();
        QWidget* frame = GetDlgItem(this, IDC_KEYBOARD_FRAME);
        frame->hide();
        // A keyboard made by an earlier call is kept, so running this again does not put a second
        // one on top.
        if (!m_keyboard) {
            if (Keyboard()) {
                m_keyboard = Keyboard()(this, frame->geometry());
            } else {
                auto* keyboard = new CKeyboardWnd();
                // Until Create succeeds only the local pointer refers to the keyboard, so a
                // failure has to delete it before throwing. The catch below then reports the
                // error.
                if (!keyboard->Create(frame->geometry(), this, 0)) {
                    delete keyboard;
                    ThrowInternalError();
                }
                m_keyboard = keyboard;
            }
        }
    } catch (const CException& e) {
        PlatformMessageBox(CaughtErrorText(e), "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

int CEditTransferParamsDlg::DoModal() {
    if (!OnInitDialog())
        return IDCANCEL;
    const int result = exec();
    // Closing the window or pressing Escape gives Qt's own reject code, so everything other than
    // IDOK is turned into IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}

void CEditTransferParamsDlg::FillTypeCombo() {
    m_type->clear();
    // Added before the modems are listed, so the list has an entry 0 even on a machine without a
    // modem.
    m_type->addItem(kLocalAreaNetwork);
    std::vector<std::string> modems;
    EnumRasModems(modems);
    for (const std::string& modem : modems)
        m_type->addItem(AnsiToQString(modem));
}

void CEditTransferParamsDlg::OnSelchangeType() {
    const bool modem = WidgetTextToAnsi(m_type->currentText()) != kLocalAreaNetwork;
    m_phone->setEnabled(modem);
    m_userName->setEnabled(modem);
    m_password->setEnabled(modem);
}

void CEditTransferParamsDlg::OnOK() {
    struct Field {
        QLineEdit* edit;
        int limit;
        std::string* value;
    };
    // Filled field by field and assigned to m_params only at the end, so a refusal at the password
    // does not leave a new host behind. Starting from m_params also carries over members that have
    // no control here, such as source.
    CTransferParams taken = m_params;
    const Field fields[] = {{m_host, kHostLimit, &taken.Host},
                            {m_phone, kPhoneLimit, &taken.Phone},
                            {m_userName, kUserNameLimit, &taken.UserName},
                            {m_password, kPasswordLimit, &taken.Password}};
    // Disabled fields are checked and taken too, so a phone number survives a switch to the local
    // network.
    for (const Field& field : fields) {
        const std::string text = WidgetTextToAnsi(field.edit->text());
        // The length is counted in bytes of the converted text. A host of 24 bytes passes; one of
        // 25 gets the message and the focus, and the dialog stays open.
        if (text.size() > static_cast<std::size_t>(field.limit)) {
            char message[64];
            std::snprintf(message, sizeof message, "Enter no more than %d characters.", field.limit);
            PlatformMessageBox(message, "", MB_OK | MB_ICONWARNING);
            field.edit->setFocus();
            return;
        }
        *field.value = text;
    }
    taken.TypeName = WidgetTextToAnsi(m_type->currentText());
    m_params = taken;
    done(IDOK);
}
