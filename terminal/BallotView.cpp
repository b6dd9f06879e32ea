/*
 * Runs the voter's ballot screen from building the ballot to handing the card back.
 * OnInitialUpdate() has the document build the ballot from the application's ballot, language and
 * card levels; drawing and touches then work on the document's current ballot. A press goes to a
 * CBallotTouch, a release to the ballot's navigation, and Next on the last page leads to
 * FinishBallot(). Exceptions in these handlers end in ReportFailure(), whose text in m_strError
 * also stops further drawing.
 */
#include "terminal/BallotView.h"

#include <QPainter>

#include "ballot/Ballot.h"
#include "ballot/RtfRenderer.h"
#include "cardlib/client/CardCalls.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/HostPattern.h"
#include "platform/MessageBox.h"
#include "terminal/CastwellApp.h"
#include "terminal/BallotTouch.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/ScreenTextStyles.h"

namespace {

// For code that cannot go on without the application and its document; a missing one is thrown and
// reported by the calling handler. GetBallot() answers null instead.
CCastwellApp& App() {
    CCastwellApp* app = CCastwellApp::Instance();
    if (!app || !app->GetDocument())
        ThrowInternalError();
    return *app;
}

bool IsRichText(const std::string& text) {
    return text.rfind("{\\rtf", 0) == 0;
}

}  // namespace

CBallotView::CBallotView(QWidget* parent) : CTouchFormView(IDD, 341, 206, {}) {
    setParent(parent);
    CreateControls();
}

CBallotView::~CBallotView() = default;

std::string CBallotView::WriteInLineText(const std::string& wrapper, const std::string& name) {
    std::string plain;
    // This expansion passes no value and is meant to fail. With "Name: %s" it fails and the second
    // one gives "Name: Ann"; with plain "Name:" it succeeds, so the bare "Ann" is returned.
    if (ExpandHostPattern(wrapper, {}, plain))
        return name;  // no place for the name
    std::string line;
    // A brace or backslash in a typed name would be read as markup inside rich text, so the name
    // is escaped before it goes in.
    const std::string shown = IsRichText(wrapper) ? EscapeRtfText(name) : name;
    if (!ExpandHostPattern(wrapper, {shown}, line))
        return name;  // another conversion, or a second one
    return line;
}

CBallot* CBallotView::GetBallot() const {
    CCastwellApp* app = CCastwellApp::Instance();
    return app && app->GetDocument() ? app->GetDocument()->GetBallot() : nullptr;
}

void CBallotView::ReportFailure(const std::string& text) {
    m_strError = text;
    ReportScreenFailure(text);
}

// ---------------------------------------------------------------------------
// Building and drawing

void CBallotView::OnInitialUpdate() {
    try {
        CTouchFormView::OnInitialUpdate();
        CenterControls();
        CCastwellApp& app = App();
        app.GetDocument()->BuildVoterBallot(this, app.GetBallotId(), app.GetLanguageId(), app.GetCardLevel1Id(),
                                            app.GetCardLevel2Id());
    } catch (const CException& e) {
        ReportFailure("Error initializing ballot view: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error initializing ballot view.");
    }
}

void CBallotView::OnDraw(QPainter& painter, const RECT& /*update*/) {
    // After a failure the ballot is not drawn again; otherwise a repaint could report the same
    // failure over and over.
    if (!m_strError.empty())
        return;
    try {
        // The whole client area is passed, not the update rectangle.
        if (CBallot* ballot = GetBallot())
            ballot->Draw(painter, RECT::FromQRect(rect()));
    } catch (const CException& e) {
        ReportFailure("Error drawing the ballot: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error drawing the ballot.");
    }
}

// ---------------------------------------------------------------------------
// Touches

void CBallotView::OnLButtonDown(QPoint point) {
    try {
        CBallot* ballot = GetBallot();
        if (!ballot)
            ThrowInternalError();
        CBallotTouch touch(*App().GetDocument(), *this, this);
        // Without a runner set on the view, the touch keeps its default, the dialog's DoModal().
        if (m_writeInRunner)
            touch.SetWriteInRunner(m_writeInRunner);
        touch.SetPaintNow([this] { repaint(); });  // the new mark shows behind the dialog
        if (touch.OnTouchDown(*ballot, point, App().GetLanguageId()) == CBallotTouch::kWriteInFailed)
            ReportFailure("Error occurred in the write-in dialog.");
    } catch (const CException& e) {
        ReportFailure("Error making voter selection: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error making voter selection.");
    }
}

void CBallotView::OnLButtonUp(QPoint point) {
    try {
        CBallot* ballot = GetBallot();
        if (!ballot)
            ThrowInternalError();
        // Taken before the release is handled, because Next can change the current page: arriving
        // on the last page must not finish the ballot.
        const bool lastPage = ballot->GetCurrentPage() == ballot->GetLastPage();
        if (ballot->OnNavigationUp(this, point) == 1 && lastPage)
            FinishBallot();
    } catch (const CException& e) {
        ReportFailure("Error making voter selection: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error making voter selection.");
    }
}

void CBallotView::FinishBallot() {
    CCastwellApp& app = App();
    CRecordVoteDlg dialog(app.GetDocument(), nullptr);
    // The dialog can move the terminal to another view state while it runs, which is why both its
    // result and the state are tested afterwards.
    const int result = dialog.DoModal();
    // Only a ballot recorded or cancelled with the terminal still on the
    // ballot goes on to the exit screen; after a failure the terminal is on
    // the error screen and the card is out already.
    if (result != IDOK || app.GetViewState() != CCastwellApp::kBallot)
        return;
    app.SetViewState(CCastwellApp::kExit);
    app.StartExitDeadline();
    // The exit screen is already set when the card is ejected, so a failed eject is reported after
    // it and not covered by it.
    if (CardCalls().EjectCard(app.GetCardReader()) != 0)
        ReportFailure("Error ejecting passlet. ");
}

