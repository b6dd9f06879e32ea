/*
 * Shows one ballot over the parent window and lets it be marked and paged through without
 * recording a vote. DoModal() has OnInitDialog() build the ballot in the document before the event
 * loop starts; painting and touches then fetch it from the document again instead of keeping a
 * pointer. A press goes through m_touch and a release to the ballot's navigation, both inside
 * TakeTouch(), which turns exceptions into Fail(). Once Fail() has set m_failed, painting and
 * touches do nothing and DoModal() answers IDABORT.
 */
#include "terminal/BallotTestDlg.h"

#include <QPaintEvent>
#include <QPainter>

#include "ballot/Ballot.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"

CBallotTestDlg::CBallotTestDlg(int ballotId, int languageId, CElectionDoc* document, QWidget* parent)
    : CTouchSurface(parent),
      m_ballotId(ballotId),
      m_languageId(languageId),
      m_document(document),
      m_touch(*document, *this, this) {
    CDialogTemplate(478, 214, "MS Sans Serif", 14, {}, false).Build(this);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // The write-in dialog opens while the touch is still being handled. repaint() paints at once,
    // where update() would just queue the new mark.
    m_touch.SetPaintNow([this] { repaint(); });
}

bool CBallotTestDlg::OnInitDialog() {
    try {
        CCastwellApp* app = CCastwellApp::Instance();
        if (!app || !m_document)
            ThrowInternalError();
        // Over the parent's client area.
        if (QWidget* parent = parentWidget()) {
            // The dialog is a window of its own, so move() needs the parent's corner in screen
            // coordinates.
            const QRect client(parent->mapToGlobal(QPoint(0, 0)), parent->size());
            setFixedSize(client.size());
            move(client.topLeft());
        }
        // The write-in texts follow the terminal's current ballot language
        // (the last voter's or the election's default), not the test's.
        m_document->BuildVoterBallot(this, m_ballotId, m_languageId, app->GetCardLevel1Id(), app->GetCardLevel2Id());
        if (!m_document->GetBallot())
            ThrowInternalError();
        return true;
    } catch (const CException& e) {
        m_strError = "Error initializing ballot dialog: " + CaughtErrorText(e, 255);
    } catch (...) {
        m_strError = "Unknown error initializing ballot dialog.";
    }
    m_document->WriteAudit(m_strError);
    {
        CModalScope modal;
        PlatformMessageBox(m_strError, "Castwell", MB_OK);
    }
    // exec() has not started yet; DoModal() sees the false and returns IDCANCEL without entering
    // the event loop.
    done(IDCANCEL);
    return false;
}

void CBallotTestDlg::Fail(const std::string& text) {
    m_strError = text;
    // Set before the report below, which switches the view: a repaint on the way must not draw the
    // ballot and fail again.
    m_failed = true;
    if (m_document)
        m_document->WriteAudit(text);
    if (CCastwellApp* app = CCastwellApp::Instance())
        app->ReportFatalError(text);
    done(IDABORT);
}

void CBallotTestDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_failed)
        return;
    try {
        CBallot* ballot = m_document ? m_document->GetBallot() : nullptr;
        if (!ballot)
            return;
        QPainter painter(this);
        ballot->Draw(painter, RECT::FromQRect(event->rect()));
    } catch (const CException& e) {
        Fail("Error drawing the ballot: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error drawing the ballot.");
    }
}

void CBallotTestDlg::OnLButtonDown(QPoint point) {
    TakeTouch([&](CBallot& ballot) {
        CCastwellApp* app = CCastwellApp::Instance();
        // The test's own language steps in when there is no application object to ask.
        if (m_touch.OnTouchDown(ballot, point, app ? app->GetLanguageId() : m_languageId) ==
            CBallotTouch::kWriteInFailed)
            Fail("Error occurred in the write-in dialog.");
    });
}

void CBallotTestDlg::OnLButtonUp(QPoint point) {
    TakeTouch([&](CBallot& ballot) {
        // Read before the release is handled, since that can turn the page. Going from page 3 to
        // page 4 of 4 would otherwise look like Next on the last page and end the test too early.
        const bool lastPage = ballot.GetCurrentPage() == ballot.GetLastPage();
        if (ballot.OnNavigationUp(this, point) == 1 && lastPage)
            done(IDOK);  // nothing is recorded
    });
}

void CBallotTestDlg::TakeTouch(const std::function<void(CBallot& ballot)>& handle) {
    if (m_failed)
        return;
    try {
        CBallot* ballot = m_document->GetBallot();
        if (!ballot)
            ThrowInternalError();
        handle(*ballot);
    } catch (const CException& e) {
        Fail("Error making voter selection: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error making voter selection.");
    }
}

void CBallotTestDlg::InvalidateRect(const QRect& area, bool /*erase*/) { update(area); }

int CBallotTestDlg::DoModal() {
    if (!OnInitDialog())
        return IDCANCEL;
    CModalScope modal;
    const int result = exec();
    // A failure outranks the dialog's own result, and a result other than IDOK, such as Escape,
    // counts as IDCANCEL.
    return m_failed ? IDABORT : result == IDOK ? IDOK : IDCANCEL;
}
