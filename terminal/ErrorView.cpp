/*
 * Shows a fixed message to the voter and leaves the cause of the error behind a button. The
 * Details button opens a separate modal dialog that copies the application's last error while it
 * is being constructed; the Exit button asks the application to quit. If the screen itself cannot
 * be set up, the failure goes to a message box and, where a document exists, to the audit log as
 * well.
 */
#include "terminal/ErrorView.h"

#include <QLabel>
#include <QPushButton>

#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"

using Kind = CDialogTemplate::Kind;

CErrorView::CErrorView(QWidget* parent)
    : CFormView(IDD, 218, 88,
                {
                    {IDC_MESSAGE, Kind::CenteredText, "", 5, 15, 205, 25},
                    {IDC_DETAILS, Kind::PushButton, "Details", 7, 67, 60, 14},
                    {IDC_EXIT, Kind::PushButton, "Exit", 161, 67, 50, 14},
                }) {
    setParent(parent);
    CreateControls();
    // The lambda has this view as its context object, so Qt drops the connection when the view is
    // destroyed.
    if (auto* details = qobject_cast<QPushButton*>(Control(IDC_DETAILS)))
        QObject::connect(details, &QPushButton::clicked, this, [this] { OnDetails(); });
    if (auto* exit = qobject_cast<QPushButton*>(Control(IDC_EXIT)))
        QObject::connect(exit, &QPushButton::clicked, this, [this] { OnExit(); });
}

void CErrorView::OnInitialUpdate() {
    try {
        CFormView::OnInitialUpdate();
        CenterControls();
        m_strMessage = "Error, Please See a PollWorker";
        SetControlText(IDC_MESSAGE, m_strMessage);
    } catch (const CException& e) {
        m_strError = "Error initializing error view: " + CaughtErrorText(e, 255);
        // The error may come before there is an application or a document, so both are tested; the
        // message box below appears either way.
        if (CCastwellApp* app = CCastwellApp::Instance(); app && app->GetDocument())
            app->GetDocument()->WriteAudit(m_strError);
        // Must stand before the message box: while it lives, CIdleDriver::RunTurn returns without
        // running a turn.
        CModalScope modal;
        PlatformMessageBox(m_strError, "Castwell", MB_OK);
    }
}

// A new dialog on each press, so it shows the error that is current at that moment.
void CErrorView::OnDetails() {
    CErrorDetailsDlg details(nullptr);
    details.DoModal();
}

void CErrorView::OnExit() {
    if (CCastwellApp* app = CCastwellApp::Instance())
        app->PostAppExit();
}

namespace {

CDialogTemplate DetailsTemplate() {
    return CDialogTemplate(186, 126, "Arial", 14,
                           {
                               {0, Kind::Text, "Error Details", 25, 5, 40, 10},
                               {CErrorDetailsDlg::IDC_DETAILS, Kind::Text, "", 25, 15, 140, 70},
                               {IDOK, Kind::DefPushButton, "OK", 60, 100, 50, 14},
                           },
                           true, "Castwell");
}

}  // namespace

// Build has to come first, because both the OK lookup and OnInitDialog search for controls that it
// creates.
CErrorDetailsDlg::CErrorDetailsDlg(QWidget* parent) : QDialog(parent) {
    DetailsTemplate().Build(this);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(this, IDOK)))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    OnInitDialog();
}

// Without an application the text stays empty and the dialog still opens.
void CErrorDetailsDlg::OnInitDialog() {
    if (CCastwellApp* app = CCastwellApp::Instance())
        m_strDetails = app->GetLastError();
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(this, IDC_DETAILS)))
        text->setText(AnsiToQString(m_strDetails));
}

int CErrorDetailsDlg::DoModal() {
    CDialogTemplate::CenterOnScreen(this);
    CModalScope modal;
    const int result = exec();
    // Closing the dialog without OK, for example with Escape, makes exec return Rejected, which
    // callers get as IDCANCEL; OK passes IDOK through done.
    return result == QDialog::Rejected ? IDCANCEL : result;
}
