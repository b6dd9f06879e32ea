/*
 * Fills a fixed screen once: the constructor creates the controls with two of them blank, then
 * OnInitialUpdate centres the notice and writes both texts. A failure there ends in a message box,
 * not in an exception to the caller.
 */
#include "terminal/ClosedPollView.h"

#include <QLabel>
#include <cstdio>

#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"

using Kind = CDialogTemplate::Kind;

CClosedPollView::CClosedPollView(QWidget* parent)
    : CFormView(IDD, 263, 48,
                {
                    {IDC_COUNTER_LABEL, Kind::Text, "System Total", 0, 3, 45, 10},
                    {IDC_PROTECTED_COUNT, Kind::CenteredText, "", 50, 3, 49, 10},
                    {IDC_CLOSED_TEXT, Kind::CenteredText, "", 35, 20, 190, 10},
                }) {
    setParent(parent);
    CreateControls();
    // CreateControls aligns Text items to the left. Right alignment puts the label's text against
    // its edge at x = 45, next to the count that starts at x = 50.
    if (auto* label = qobject_cast<QLabel*>(Control(IDC_COUNTER_LABEL)))
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

void CClosedPollView::OnInitialUpdate() {
    try {
        CFormView::OnInitialUpdate();
        CenterControls({IDC_COUNTER_LABEL, IDC_PROTECTED_COUNT});
        CCastwellApp* app = CCastwellApp::Instance();
        if (!app)
            ThrowInternalError();
        m_strClosedText = "This Castwell is Closed";
        char count[16];
        // Pads to eight digits, so 42 shows as 00000042; a larger count is not cut, as ten digits
        // and the terminator fit the buffer.
        std::snprintf(count, sizeof(count), "%08u", static_cast<unsigned>(app->GetProtectedCount()));
        m_strProtectedCount = count;
        SetControlText(IDC_CLOSED_TEXT, m_strClosedText);
        SetControlText(IDC_PROTECTED_COUNT, m_strProtectedCount);
    } catch (const CException& e) {
        m_strError = "Error initializing closed poll view: " + CaughtErrorText(e, 255);
        CModalScope modal;
        PlatformMessageBox(m_strError, "Castwell", MB_OK);
    } catch (...) {
        m_strError = "Unknown error initializing closed poll view.";
        CModalScope modal;
        PlatformMessageBox(m_strError, "Castwell", MB_OK);
    }
}
