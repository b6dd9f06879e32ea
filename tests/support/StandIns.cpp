/*
 * Turns a view state number into a small screen, and runs a PIN dialog. A state's title and
 * buttons are first described as template items and handed to CFormView; once the controls exist,
 * the constructor goes through the same button list again and connects each one to its action. The
 * two passes meet only through the control ids, which count up from IDC_FIRST_BUTTON, so ButtonsOf
 * must give the same buttons in the same order each time. The exit state gets its title late, in
 * OnInitialUpdate.
 */
#include "StandIns.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>
#include <vector>

#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"

using Kind = CDialogTemplate::Kind;

namespace {

const char* StateTitle(int state) {
    switch (state) {
    case CCastwellApp::kPollsOpen:
        return "Polls open: please insert your card";
    case CCastwellApp::kAdministrator:
        return "Administrator";
    case CCastwellApp::kBallot:
        return "Ballot";
    case CCastwellApp::kExit:
        return "";  // filled from the ballot-cancelled flag
    case CCastwellApp::kInstructions:
        return "Voter instructions";
    case CCastwellApp::kPartyChoice:
        return "Party choice";
    case CCastwellApp::kLanguageChoice:
        return "Language choice";
    default:
        return "Castwell";
    }
}

struct StandInButton {
    const char* caption;
    std::function<void()> action;
};

// Called twice for each view, for layout and for wiring. The actions keep the app pointer found at
// that moment and use it at the click, so the app has to outlive the view.
std::vector<StandInButton> ButtonsOf(int state) {
    CCastwellApp* app = CCastwellApp::Instance();
    switch (state) {
    case CCastwellApp::kBallot:
    case CCastwellApp::kInstructions:
    case CCastwellApp::kPartyChoice:
    case CCastwellApp::kLanguageChoice:
        return {{"Cancel Ballot", [app] { app->EndBallot(true); }}};
    default:
        return {};
    }
}

std::vector<CDialogTemplate::Item> StandInForm(int state) {
    std::vector<CDialogTemplate::Item> items = {{CStandInView::IDC_TITLE, Kind::CenteredText, StateTitle(state), 10, 10, 243, 30}};
    int id = CStandInView::IDC_FIRST_BUTTON;
    // Buttons start at y 50, 76 and 102. A fourth would run from 128 to 148, past the form's
    // height of 140.
    int y = 50;
    for (const StandInButton& button : ButtonsOf(state)) {
        items.push_back({id++, Kind::PushButton, button.caption, 81, y, 100, 20});
        y += 26;
    }
    return items;
}

}  // namespace

CStandInView::CStandInView(int state, QWidget* parent)
    : CFormView(2000 + state, 263, 140, StandInForm(state)), m_state(state) {
    setParent(parent);
    CreateControls();
    int id = IDC_FIRST_BUTTON;
    for (StandInButton& button : ButtonsOf(state)) {
        // The id advances even when no push button is found, which keeps later buttons matched to
        // their own actions.
        if (auto* push = qobject_cast<QPushButton*>(Control(id++))) {
            QObject::connect(push, &QPushButton::clicked, this, [action = std::move(button.action)] {
                // Qt does not support exceptions passing out of a slot into its event loop, so a
                // CException ends here as a message box.
                try {
                    action();
                } catch (const CException& e) {
                    CModalScope modal;
                    PlatformMessageBox(CaughtErrorText(e, 255), "Castwell", MB_OK);
                }
            });
        }
    }
}

void CStandInView::OnInitialUpdate() {
    CenterControls();
    CCastwellApp* app = CCastwellApp::Instance();
    // The cancelled flag is read when the view is first updated, not when its template is built.
    if (m_state == CCastwellApp::kExit && app)
        SetControlText(IDC_TITLE, app->IsBallotCancelled() ? "Your ballot was cancelled." : "Your ballot was recorded.");
}

CStandInPinDlg::CStandInPinDlg(QWidget* parent, std::string pin) : QDialog(parent), m_pin(std::move(pin)) {
    setWindowTitle(QStringLiteral("Administrator PIN"));
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(QStringLiteral("Enter the card's PIN"), this);
    m_prompt->setProperty("dialogControlId", int(IDC_PROMPT));
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    // A PIN longer than four characters could not be matched.
    m_edit->setMaxLength(4);
    m_edit->setProperty("dialogControlId", int(IDC_PIN));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setProperty("dialogControlId", int(IDOK));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("dialogControlId", int(IDCANCEL));
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CStandInPinDlg::OnOK() {
    if (m_edit->text().toStdString() == m_pin) {
        done(IDOK);
        return;
    }
    // Without a call to done the dialog stays open, for as many attempts as it takes.
    m_prompt->setText(QStringLiteral("Wrong PIN, try again"));
    m_edit->clear();
}

int CStandInPinDlg::DoModal() {
    const int result = exec();
    // Escape ends exec with QDialog::Rejected, which is 0, while the Cancel button already gives
    // IDCANCEL; callers see one value for both.
    return result == QDialog::Rejected ? IDCANCEL : result;
}

int RunStandInPinDialog(QWidget* parent, const std::string& pin) {
    CStandInPinDlg dialog(parent, pin);
    return dialog.DoModal();
}
