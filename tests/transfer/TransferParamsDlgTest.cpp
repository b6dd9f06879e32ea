// The transfer parameters: what the confirmation shows on a first run and
// after earlier runs, the edit dialog's types, fields and limits, what Change
// saves (and protects) for the download and never for an upload; pictures of
// dialogs 503 and 506.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include "TransferFixture.h"
#include "ballot/keys/KeyboardWnd.h"
#include "platform/ProtectedData.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/transfer/EditTransferParamsDlg.h"
#include "reporting/transfer/TransferConfirmDlg.h"

using namespace transfertest;

namespace {

// Each value under this key is one modem: the value's name is offered as a connection type, and
// its text is the device path.
const std::string kModems = std::string(kProductKey) + "\\Modems";

QString TextOf(QWidget* dialog, int id) {
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(dialog, id)))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog, id)))
        return edit->text();
    return "<none>";
}

void SavePicture(QWidget& widget, const std::string& name) {
    // Showing the widget and handling the pending events lets the layout settle before the picture
    // is taken.
    widget.show();
    QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(testsupport::ArtifactPath(name).string())));
}

// A confirmation whose Change runs a scripted edit.
class ScriptedConfirmDlg : public CTransferConfirmDlg {
public:
    using CTransferConfirmDlg::CTransferConfirmDlg;
    // Set this before calling OnChange; calling an empty std::function throws.
    std::function<int(CTransferParams&)> edit;

protected:
    // Replaces the nested modal dialog, so OnChange runs to its end without anyone at the screen.
    // The code returned here decides whether the edited values are taken over.
    int RunEditDialog(CTransferParams& params) override { return edit(params); }
};

}  // namespace

// Every case gets an empty registry of its own, stores its settings, and then loads over the given
// parameters. Fields that already hold a value stand; empty ones come from the settings or a
// default.
TEST(TransferParams, ConfirmationFillsEmptyFieldsFromTheSettings) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> modems;
        std::vector<std::pair<std::string, std::string>> stored;
        CTransferParams given;
        std::string type, host, password;
    };
    CTransferParams fromElection;
    fromElection.source = CTransferParams::kFromElection;
    fromElection.Host = "host.example";
    // Alpha is expected although Zeta is stored before it, so the first modem does not mean the
    // first one written. A stored TypeName is used even when no modem of that name is registered.
    const std::vector<Case> cases = {
        {"first run, no modem", {}, {}, {}, kLocalAreaNetwork, "", ""},
        {"first run, two modems: the first", {{"Zeta", "/dev/ttyS1"}, {"Alpha", "/dev/ttyS0"}}, {}, {}, "Alpha", "", ""},
        {"earlier values", {}, {{"Host", "10.1.2.3"}, {"TypeName", "Alpha"}}, {}, "Alpha", "10.1.2.3", ""},
        {"the election's host stands", {}, {{"Host", "10.1.2.3"}}, fromElection, kLocalAreaNetwork, "host.example", ""},
        {"a password kept in the clear is still read", {}, {{"Password", "plain"}}, {}, kLocalAreaNetwork, "", "plain"},
        {"a protected password is opened", {}, {{"Password", "<protected>"}}, {}, kLocalAreaNetwork, "", "secret"},
        {"a password that cannot be opened reads empty", {}, {{"Password", "<foreign>"}}, {}, kLocalAreaNetwork, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedRegistryRoot registry;
        for (const auto& [name, path] : c.modems)
            SetSetting(kModems, name, path);
        for (const auto& [name, value] : c.stored) {
            std::string stored = value;
            // The markers in the table are replaced by text protected here. The two differ only in
            // the purpose string, and a secret protected for another purpose must load as an empty
            // password rather than stop the load.
            if (value == "<protected>")
                stored = ProtectSecret("secret", kTransferPasswordPurpose);
            if (value == "<foreign>")
                stored = ProtectSecret("secret", "SomethingElse");
            SetSetting(kTransferParamsKey, name, stored);
        }
        CTransferParams params = c.given;
        LoadTransferParams(params);
        EXPECT_EQ(params.TypeName, c.type);
        EXPECT_EQ(params.Host, c.host);
        EXPECT_EQ(params.Password, c.password);
        // In the cases that store nothing under this key, only LoadTransferParams can have created
        // it. A key without a Host value reads "<missing>", which passes.
        EXPECT_NE(GetSetting(kTransferParamsKey, "Host"), "<no key>");  // the key exists now
    }
}

// The same edit is made for both sources. It always reaches the caller's parameters and the
// labels, but it is written to the settings only when the source is kFromRegistry.
TEST(TransferParams, ChangeSavesForTheDownloadOnlyAndNeverInTheClear) {
    for (const int source : {CTransferParams::kFromRegistry, CTransferParams::kFromElection}) {
        SCOPED_TRACE(source);
        testsupport::ScopedRegistryRoot registry;
        CTransferParams params;
        params.source = source;
        ScriptedConfirmDlg dialog(params, "Download Election");
        // The dialog is never run modally here, so the test does its set-up step by hand before
        // using Change or reading a label.
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.edit = [](CTransferParams& p) {
            p.Host = "192.0.2.7";
            p.Phone = "555-0199";
            p.Password = "pa55";
            return IDOK;
        };
        dialog.OnChange();
        EXPECT_EQ(params.Host, "192.0.2.7");
        EXPECT_EQ(TextOf(&dialog, CTransferConfirmDlg::IDC_HOST), "192.0.2.7");
        if (source == CTransferParams::kFromRegistry) {
            EXPECT_EQ(GetSetting(kTransferParamsKey, "Host"), "192.0.2.7");
            EXPECT_EQ(GetSetting(kTransferParamsKey, "Phone"), "555-0199");
            const std::string stored = GetSetting(kTransferParamsKey, "Password");
            // The stored password is checked by its form and by opening it again, not against a
            // fixed protected text.
            EXPECT_TRUE(IsProtectedSecret(stored));
            EXPECT_EQ(UnprotectSecret(stored, kTransferPasswordPurpose), "pa55");
        } else {
            // "<missing>" rather than "<no key>" means the key is there but no value was written
            // to it.
            EXPECT_EQ(GetSetting(kTransferParamsKey, "Host"), "<missing>");
            EXPECT_EQ(GetSetting(kTransferParamsKey, "Password"), "<missing>");
        }
        // Cancel in the edit dialog changes nothing.
        dialog.edit = [](CTransferParams& p) {
            // The script changes its argument before it cancels, so the old host survives only if
            // the edit's result is taken over on IDOK alone.
            p.Host = "never";
            return IDCANCEL;
        };
        dialog.OnChange();
        EXPECT_EQ(params.Host, "192.0.2.7");
    }
}

TEST(TransferParams, EditDialogTypesFieldsAndLimits) {
    testsupport::ScopedRegistryRoot registry;
    SetSetting(kModems, "Acme Fax", "/dev/ttyUSB0");
    SetSetting(kModems, "Zoom 56k", "/dev/ttyS1");
    CTransferParams params;
    // The second modem is chosen on purpose: a dialog that simply selected its first entry or
    // first modem would fail the check of the current text.
    params.TypeName = "Zoom 56k";
    params.Host = "central.example";
    params.Phone = "555-0100";
    params.UserName = "cedar";
    params.Password = "hidden";
    CEditTransferParamsDlg dialog(nullptr, params);
    ASSERT_TRUE(dialog.OnInitDialog());
    auto* type = qobject_cast<QComboBox*>(GetDlgItem(&dialog, CEditTransferParamsDlg::IDC_TYPE));
    // The local network takes the first place and the two registered modems follow it.
    ASSERT_EQ(type->count(), 3);
    EXPECT_EQ(type->itemText(0), kLocalAreaNetwork);
    EXPECT_EQ(type->itemText(1), "Acme Fax");
    EXPECT_EQ(type->currentText(), "Zoom 56k");
    auto* password = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, CEditTransferParamsDlg::IDC_PASSWORD));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->isEnabled());
    int keyboards = 0;
    // The on-screen keyboard is looked for among the dialog's direct children; each match adds one
    // to the count.
    for (QObject* child : dialog.children())
        keyboards += dynamic_cast<CKeyboardWnd*>(child) != nullptr;
    EXPECT_EQ(keyboards, 1);
    SavePicture(dialog, "dialog-506-edit-transfer-parameters.png");

    // The local network disables the dial-up fields and keeps their values.
    type->setCurrentIndex(0);
    for (int id : {CEditTransferParamsDlg::IDC_PHONE, CEditTransferParamsDlg::IDC_USERNAME,
                   CEditTransferParamsDlg::IDC_PASSWORD})
        EXPECT_FALSE(GetDlgItem(&dialog, id)->isEnabled()) << id;
    // A transfer over the local network still needs a host, so this field stays open when the
    // dial-up fields close.
    EXPECT_TRUE(GetDlgItem(&dialog, CEditTransferParamsDlg::IDC_HOST)->isEnabled());
    EXPECT_EQ(TextOf(&dialog, CEditTransferParamsDlg::IDC_PHONE), "555-0100");

    // A host longer than 24 characters is reported on OK, kept whole, and the dialog stays.
    BoxRecorder boxes;
    auto* host = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, CEditTransferParamsDlg::IDC_HOST));
    // One character over the limit. The field itself does not shorten the text, so the check has
    // to happen in OnOK.
    host->setText(QString(25, 'h'));
    dialog.OnOK();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Enter no more than 24 characters."});
    EXPECT_EQ(host->text(), QString(25, 'h'));
    // OnOK checks the length before it stores anything, so a rejected entry leaves the parameters
    // as they were.
    EXPECT_EQ(dialog.m_params.Host, "central.example");

    // Exactly the limit, which is accepted.
    host->setText(QString(24, 'h'));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_params.Host, std::string(24, 'h'));
    EXPECT_EQ(dialog.m_params.TypeName, kLocalAreaNetwork);
    // The password field was disabled at the time of OK, yet its value is carried over, so going
    // back to a modem later does not need it typed again.
    EXPECT_EQ(dialog.m_params.Password, "hidden");
}

TEST(TransferParams, ConfirmationShowsTheValuesAsPlainText) {
    testsupport::ScopedRegistryRoot registry;
    SetSetting(kTransferParamsKey, "Host", "central.example");
    // With its default format a QLabel would take this for rich text and show the number in bold
    // without its tags. Plain text shows the stored value character for character.
    SetSetting(kTransferParamsKey, "Phone", "<b>555-0100</b>");
    CTransferParams params;
    CTransferConfirmDlg confirm(params, "Download Election");
    ASSERT_TRUE(confirm.OnInitDialog());
    EXPECT_EQ(TextOf(&confirm, CTransferConfirmDlg::IDC_OPERATION), "Download Election");
    EXPECT_EQ(TextOf(&confirm, CTransferConfirmDlg::IDC_TYPE), kLocalAreaNetwork);
    EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(&confirm, CTransferConfirmDlg::IDC_PHONE))->textFormat(),
              Qt::PlainText);
    SavePicture(confirm, "dialog-503-transfer-confirm.png");

}
