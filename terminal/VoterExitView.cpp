/*
 * Builds the exit screen in OnInitialUpdate and paints it from paintEvent through OnDraw. Build
 * chooses between the exit picture, which a child label shows, and a message element that OnDraw
 * paints itself, as it does the counter label. Both build and draw failures are caught here and
 * leave their text in m_strError. A build failure is audited and shown in a message box, and
 * whatever was built can still be drawn; a draw failure goes to ReportScreenFailure and ends this
 * view's own drawing.
 */
#include "terminal/VoterExitView.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "ballot/TextElement.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"
#include "terminal/ScreenTextStyles.h"

using Kind = CDialogTemplate::Kind;

CVoterExitView::CVoterExitView(QWidget* parent)
    : CFormView(IDD, 263, 188,
                {
                    {IDC_COUNTER_LABEL, Kind::Text, "Election Total", 0, 0, 97, 10},
                    {IDC_PUBLIC_COUNT, Kind::CenteredText, "", 100, 1, 49, 10},
                    {IDC_MESSAGE, Kind::Text, "", 8, 25, 247, 156},
                    {IDC_PICTURE, Kind::Text, "", 127, 90, 9, 8},
                }) {
    setParent(parent);
    CreateControls();
    // The message control only lends its geometry: Build makes a text element of the same area,
    // and OnDraw paints that instead.
    Control(IDC_MESSAGE)->hide();
    Control(IDC_PICTURE)->setEnabled(false);
}

// Defined here because the unique_ptr members need the complete element and style classes, which
// the header only declares.
CVoterExitView::~CVoterExitView() = default;

void CVoterExitView::OnInitialUpdate() {
    try {
        CFormView::OnInitialUpdate();
        Build();
        return;
    } catch (const CException& e) {
        m_strError = "Error initializing voter exit view: " + CaughtErrorText(e);
    } catch (...) {
        m_strError = "Unknown error initializing voter exit view.";
    }
    // The ballot is already cast: the screen stays as far as it was built.
    CCastwellApp* app = CCastwellApp::Instance();
    // The audit has its own try block so that a failing write neither escapes nor keeps the
    // message box from appearing.
    try {
        if (app && app->GetDocument())
            app->GetDocument()->WriteAudit(m_strError);
    } catch (...) {
    }
    CModalScope modal;
    PlatformMessageBox(m_strError, "Castwell", MB_OK);
}

void CVoterExitView::Build() {
    CCastwellApp* app = CCastwellApp::Instance();
    CElectionDoc* doc = app ? app->GetDocument() : nullptr;
    if (!doc)
        ThrowInternalError();
    const QRect client = rect();
    CenterControls({IDC_PUBLIC_COUNT, IDC_COUNTER_LABEL});
    m_styles = std::make_unique<CScreenTextStyles>(true);
    std::unique_ptr<CCastwellTextSet> texts = OpenScreenTexts(doc, app->GetLanguageId());

    // The cast gives null if the control is not a QLabel; the message is then used even when there
    // is an exit bitmap.
    auto* picture = qobject_cast<QLabel*>(Control(IDC_PICTURE));
    if (!app->GetExitBitmap().isNull() && picture) {
        // The picture label covers the whole view less the inset on each side: a client of 800 by
        // 600 gives 790 by 590.
        picture->setGeometry(client.adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset));
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(QPixmap::fromImage(app->GetExitBitmap()));
        picture->show();
        Control(IDC_MESSAGE)->hide();
        m_showsPicture = true;
    } else {
        m_strMessage = app->IsBallotCancelled() ? texts->m_VEF_CanceledText : texts->m_VEF_RecordedText;
        m_message = m_styles->MakeText(RECT::FromQRect(Control(IDC_MESSAGE)->geometry()), m_strMessage);
        if (picture)
            picture->hide();
    }

    m_counterLabel = m_styles->TextInPlaceOf(*this, IDC_COUNTER_LABEL, texts->m_CounterLabel);
    m_strPublicCount = PublicCountText(doc->GetPublicCount());
    SetControlText(IDC_PUBLIC_COUNT, m_strPublicCount);
    texts->Close();
}

void CVoterExitView::paintEvent(QPaintEvent* event) {
    CFormView::paintEvent(event);
    QPainter painter(this);
    OnDraw(painter);
}

void CVoterExitView::OnDraw(QPainter& painter) {
    // Painting recurs, so without this check a lasting drawing fault would be reported again on
    // each repaint.
    if (m_drawFailed)
        return;
    std::string failure;
    try {
        const RECT client = RECT::FromQRect(rect());
        if (m_message && !m_showsPicture)
            m_message->Draw(painter, client);
        if (m_counterLabel)
            m_counterLabel->Draw(painter, client);
        return;
    } catch (const CException& e) {
        failure = "Error drawing voter exit screen: " + CaughtErrorText(e);
    } catch (...) {
        failure = "Unknown error drawing voter exit screen.";
    }
    // Set before the report, so that a repaint while the failure is being reported already stops
    // at the top.
    m_drawFailed = true;
    m_strError = failure;
    ReportScreenFailure(failure);
}
