#pragma once
// Readiness testing, the administrator screen's command (shown in
// pre-election): one ballot list dialog for the whole session; each View
// Ballot shows that ballot in the chosen language in the test dialog over the
// administrator screen, and the list comes back with the ballot last tested
// still selected and the language back at the default. Done ends the
// session, and so does a fatal error in the test dialog (the terminal is then
// on the error screen). Nothing is recorded, counted or logged as a vote.
//
// The administrator screen's Readiness Testing command runs a session (Run)
// and reports what it throws through the administrator's fatal path.

#include <functional>

class CBallotSelectDlg;
class CElectionDoc;
class QWidget;

class CReadinessTesting {
public:
    // How the two dialogs are run (tests answer them); by default DoModal.
    using SelectRunner = std::function<int(CBallotSelectDlg& dialog)>;
    using TestRunner = std::function<int(int ballotId, int languageId, CElectionDoc* document, QWidget* parent)>;

    CReadinessTesting(CElectionDoc* document, QWidget* adminView);

    void SetSelectRunner(SelectRunner runner) { m_select = std::move(runner); }
    void SetTestRunner(TestRunner runner) { m_test = std::move(runner); }

    // The session; the number of ballots tested to their end.
    int Run();

private:
    CElectionDoc* m_document;
    QWidget* m_adminView;
    SelectRunner m_select;
    TestRunner m_test;
};
