/*
 * Alternates between choosing a ballot and testing it until the choice is cancelled or a test
 * aborts. Both steps go through m_select and m_test, which the constructor sets to run the
 * dialogs. Run returns the number of tests that ended with IDOK.
 */
#include "terminal/ReadinessTesting.h"

#include "platform/MessageBox.h"
#include "terminal/BallotSelectDlg.h"
#include "terminal/BallotTestDlg.h"

CReadinessTesting::CReadinessTesting(CElectionDoc* document, QWidget* adminView)
    : m_document(document),
      m_adminView(adminView),
      m_select([](CBallotSelectDlg& dialog) { return dialog.DoModal(); }),
      m_test([](int ballotId, int languageId, CElectionDoc* doc, QWidget* parent) {
          CBallotTestDlg dialog(ballotId, languageId, doc, parent);
          return dialog.DoModal();
      }) {}

int CReadinessTesting::Run() {
    // One dialog object serves all rounds, so its fields carry over from one to the next.
    CBallotSelectDlg select(m_document);
    int finished = 0;
    while (m_select(select) == IDOK) {
        // Other results are not counted and lead back to the choice: IDOK, IDCANCEL, IDOK and then
        // a cancelled choice return 2.
        const int result = m_test(select.m_selectedBallotId, select.m_languageId, m_document, m_adminView);
        if (result == IDOK)
            ++finished;
        else if (result == IDABORT)
            break;  // the terminal is on the error screen
    }
    return finished;
}

