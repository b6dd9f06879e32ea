#include "terminal/BallotView.h"

#include <QMouseEvent>
#include <QPainter>

#include "ballot/Ballot.h"
#include "ballot/Consideration.h"
#include "ballot/RtfRenderer.h"
#include "ballot/writein/WriteInDlg.h"
#include "cardlib/client/CardCalls.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/HostPattern.h"
#include "platform/MessageBox.h"
#include "terminal/CastwellApp.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/ScreenTextStyles.h"

namespace {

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

CBallotView::CBallotView(QWidget* parent) : CFormView(IDD, 341, 206, {}) {
    setParent(parent);
    CreateControls();
}

CBallotView::~CBallotView() = default;

std::string CBallotView::WriteInLineText(const std::string& wrapper, const std::string& name) {
    std::string plain;
    if (ExpandHostPattern(wrapper, {}, plain))
        return name;  // no place for the name
    std::string line;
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
    CCastwellApp* app = CCastwellApp::Instance();
    try {
        if (app && app->GetDocument())
            app->GetDocument()->WriteAudit(text);
    } catch (...) {
        // The audit log's own failure must not hide the one being reported.
    }
    if (app)
        app->ReportFatalError(text);
}

// ---------------------------------------------------------------------------
// Building and drawing

void CBallotView::OnInitialUpdate() {
    try {
        CFormView::OnInitialUpdate();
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

void CBallotView::paintEvent(QPaintEvent* event) {
    CFormView::paintEvent(event);
    QPainter painter(this);
    OnDraw(painter);
}

void CBallotView::OnDraw(QPainter& painter) {
    if (!m_strError.empty())
        return;
    try {
        if (CBallot* ballot = GetBallot())
            ballot->Draw(painter, RECT::FromQRect(rect()));
    } catch (const CException& e) {
        ReportFailure("Error drawing the ballot: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error drawing the ballot.");
    }
}

void CBallotView::InvalidateRect(const QRect& r, bool /*erase*/) {
    update(r);
}

// ---------------------------------------------------------------------------
// Touches

void CBallotView::OnLButtonDown(QPoint point) {
    try {
        CBallot* ballot = GetBallot();
        if (!ballot)
            ThrowInternalError();
        ballot->OnLButtonDown(this, point);
        ballot->OnNavigationDown(this, point);
        CConsideration* writeIn = ballot->HitTestConsideration(point);
        if (!writeIn || !writeIn->IsWriteIn())
            return;
        std::unique_ptr<CCastwellTextSet> texts = OpenScreenTexts(App().GetDocument(), App().GetLanguageId());
        if (writeIn->GetState() == 1) {
            repaint();  // the new mark shows behind the dialog
            if (!FillWriteIn(*ballot, *writeIn, point, *texts))
                return;
        } else {
            BlankWriteIn(*writeIn, *texts);
        }
        texts->Close();
        InvalidateRect(writeIn->rect.ToQRect(), false);
    } catch (const CException& e) {
        ReportFailure("Error making voter selection: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error making voter selection.");
    }
}

bool CBallotView::FillWriteIn(CBallot& ballot, CConsideration& writeIn, QPoint point, const CCastwellTextSet& texts) {
    const int lines = writeIn.GetLineCount();
    bool named = lines > 0;
    for (int line = 0; line < lines && named; ++line) {
        CWriteInDlg dialog(App().GetDocument(), App().GetLanguageId(), this);
        dialog.m_upperKeyCaption = texts.m_WID_BackSpaceText;
        dialog.m_bottomKeyCaption = texts.m_WID_SpaceText;
        dialog.m_heading = CWriteInDlg::LineHeading(texts.m_WID_Heading1Text, texts.m_WID_Heading2Text, lines, line + 1);
        dialog.m_typedName.clear();
        const int result = RunWriteInDialog(dialog);
        if (result == kDialogFailed || result == kDialogFailed3) {
            ReportFailure("Error occurred in the write-in dialog.");
            return false;
        }
        if (result == IDOK && !dialog.m_typedName.empty()) {
            writeIn.SetLineText(line, WriteInLineText(texts.m_BF_WriteInWrapper, dialog.m_typedName));
            writeIn.SetWriteInValue(line, dialog.m_typedName);
        } else {
            named = false;  // an empty name, Escape or a closed dialog
        }
    }
    if (!named) {
        // The same touch takes the mark away again; in an issue that the
        // mark has locked it stays, so the write-in is unmarked here: a
        // marked write-in without a name could never be recorded.
        ballot.OnLButtonDown(this, point);
        if (writeIn.GetState() == 1)
            writeIn.SetState(0);
        BlankWriteIn(writeIn, texts);
    }
    return true;
}

int CBallotView::RunWriteInDialog(CWriteInDlg& dialog) {
    try {
        return m_writeInRunner ? m_writeInRunner(dialog) : dialog.DoModal();
    } catch (...) {
        return kDialogFailed;  // the dialog could not be shown
    }
}

void CBallotView::BlankWriteIn(CConsideration& writeIn, const CCastwellTextSet& texts) {
    // The blank line the ballot was built with.
    const std::string blank = CElectionDoc::WriteInLineText(texts.m_BF_WriteInWrapper);
    for (int line = 0; line < writeIn.GetLineCount(); ++line) {
        writeIn.SetLineText(line, blank);
        writeIn.SetWriteInValue(line, "");
    }
}

void CBallotView::OnLButtonUp(QPoint point) {
    try {
        CBallot* ballot = GetBallot();
        if (!ballot)
            ThrowInternalError();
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
    const int result = dialog.DoModal();
    // Only a ballot recorded or cancelled with the terminal still on the
    // ballot goes on to the exit screen; after a failure the terminal is on
    // the error screen and the card is out already.
    if (result != IDOK || app.GetViewState() != CCastwellApp::kBallot)
        return;
    app.SetViewState(CCastwellApp::kExit);
    app.StartExitDeadline();
    if (CardCalls().EjectCard(app.GetCardReader()) != 0)
        ReportFailure("Error ejecting passlet. ");
}

void CBallotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    CFormView::mousePressEvent(event);
}

void CBallotView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    CFormView::mouseDoubleClickEvent(event);
}

void CBallotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    CFormView::mouseReleaseEvent(event);
}
