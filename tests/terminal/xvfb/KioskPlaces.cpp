/*
 * Builds the terminal's screens inside the test process at the size of the kiosk's X server and
 * reads where their controls lie, so that a test can touch a separately running castwell at the
 * same coordinates. One terminal is taken through its administrator, instruction and ballot states
 * in turn, and each lookup relies on the state set just before it. The dialogs are initialised by
 * direct calls and destroyed at the end of their blocks. The notices yield pictures instead of
 * points, for recognising them on the X server's screen.
 */
#include "KioskPlaces.h"

#include <QCoreApplication>

#include "../TouchPoints.h"
#include "XvfbSession.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/ui/MessageDlg.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/AdminView.h"
#include "terminal/BallotView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"
#include "terminal/pin/AdminPinDlg.h"

namespace xvfbtest {

using namespace terminaltest;

// A text's index is also that of its picture in Places::notice and of its flag in Notices::seen;
// the crash test takes seen[2] to mean that the polls opened, so the order matters.
const char* const kNoticeTexts[3] = {"Creating election database", "Loading election",
                                     "Please remove administrator card"};

Places KioskTest::FindPlaces() {
    Places places;
    PollsOpen();
    QWidget* frame = app->GetMainFrame();
    // The kiosk's screen, whatever the size of the test's own.
    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(0, 0, XvfbSession::kWidth, XvfbSession::kHeight);
    {
        CAdminPinDlg pin(frame, "1234");
        pin.OnInitDialog();
        // Runs from "1" to "4", so touching pinKey in index order types 1234.
        for (int i = 0; i < 4; ++i)
            places.pinKey[i] = KeyCentre(*pin.GetKeyGrid(), std::string(1, char('1' + i)));
        places.pinOk = GetDlgItem(&pin, IDOK)->geometry().center();
    }
    app->SetViewState(CCastwellApp::kAdministrator);
    // Handling one event can post others, so several passes are made before the geometry is read.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    auto* admin = dynamic_cast<CAdminView*>(app->GetMainFrame()->GetActiveView());
    EXPECT_NE(admin, nullptr) << app->GetLastError();
    if (admin) {
        places.setForElection = admin->Control(CAdminView::IDC_SET_FOR_ELECTION)->geometry().center();
        places.exitAdmin = admin->Control(CAdminView::IDC_EXIT_ADMIN)->geometry().center();
        places.endCounting = admin->Control(CAdminView::IDC_END_COUNTING)->geometry().center();
    }
    app->SetViewState(CCastwellApp::kPollsOpen);
    Insert(VoterCard(0x01));
    auto* instructions = dynamic_cast<CVoterInstrView*>(app->GetMainFrame()->GetActiveView());
    EXPECT_NE(instructions, nullptr) << app->GetLastError();
    if (instructions)
        places.start = CentreOf(instructions->GetStartButton()->rect);
    app->SetViewState(CCastwellApp::kBallot);
    CBallot& ballot = *Doc().GetBallot();
    CIssue& mayor = *ballot.GetIssue(0, 0);
    CIssue& trustee = *ballot.GetIssue(0, 1);
    places.mayorPage = mayor.page;
    places.trusteePage = trustee.page;
    places.lastPage = ballot.GetLastPage();
    ballot.TurnPage(mayor.page);
    for (int c = 0; c < 2; ++c)
        places.mayor[c] = mayor.GetConsideration(c)->rect.ToQRect();
    ballot.TurnPage(trustee.page);
    // With several write-in lines the last one wins; with none, writeIn stays at (0, 0).
    for (int c = 0; c < trustee.GetConsiderationCount(); ++c) {
        if (trustee.GetConsideration(c)->IsWriteIn())
            places.writeIn = CentreOf(trustee.GetConsideration(c)->rect);
    }
    // Read once, yet the tests touch this point on every page they leave, including the last,
    // where it brings up the record dialog.
    places.next = CentreOf(ballot.navBar->nextButton->rect);
    {
        auto texts = Texts();
        CWriteInDlg writeIn(&Doc(), app->GetLanguageId(), frame);
        writeIn.m_upperKeyCaption = texts->m_WID_BackSpaceText;
        writeIn.m_bottomKeyCaption = texts->m_WID_SpaceText;
        writeIn.m_heading = texts->m_WID_Heading1Text;
        writeIn.OnInitDialog();
        places.letterL = KeyCentre(*writeIn.GetKeyGrid(), "L");
        places.letterE = KeyCentre(*writeIn.GetKeyGrid(), "E");
        places.writeInDone = CentreOf(writeIn.GetButton()->rect);
    }
    {
        CRecordVoteDlg record(&Doc(), frame);
        record.OnInitDialog();
        places.record = CentreOf(record.GetRecordButton()->rect);
    }
    for (int n = 0; n < 3; ++n) {
        CMessageDlg notice;
        notice.m_strText = kNoticeTexts[n];
        notice.m_nMode = -1;
        notice.DoDataExchange();
        // grab() renders the dialog without showing it, and RGB32 leaves no alpha channel to upset
        // a comparison.
        places.notice[n] = notice.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    return places;
}

}  // namespace xvfbtest
