#pragma once
// Dialog 147, "Please Select the Ballot to Test": the election's ballots
// (sorted by their descriptions) and the language of the test, which starts
// at the election's default language each time the dialog opens. View
// Ballot (IDOK) hands over the selected ballot and language; Done
// (IDCANCEL) ends readiness testing; Select Language (command 5) picks the
// language in CLanguageSelectDlg. The same dialog object serves a whole
// session, so the ballot last tested stays selected.

#include <QDialog>
#include <string>

class CElectionDoc;
class QLabel;
class QListWidget;

class CBallotSelectDlg : public QDialog {
public:
    enum { IDD = 147, IDC_BALLOTS = 1047, IDC_LANGUAGE = 1060, IDC_SELECT_LANGUAGE = 5, IDC_PROMPT = 1000 };

    explicit CBallotSelectDlg(CElectionDoc* document, QWidget* parent = nullptr);

    // Fills the list and shows the default language. A failure is written to
    // the audit log and shown; the dialog then ends with IDCANCEL.
    // Returns false in that case.
    bool OnInitDialog();
    // View Ballot.
    void OnOK();
    // Select Language; a language without a row is the internal error, thrown.
    void OnSelectLanguage();
    // IDOK (a ballot and language to test) or IDCANCEL (Done, or a failure).
    int DoModal();

    QListWidget* List() const { return m_list; }
    std::string LanguageText() const;

    int m_selectedBallotId = -1;  // no ballot chosen yet
    int m_languageId = 0;
    int m_selectedIndex = 0;

private:
    // Shows "Current Language is %s" for m_languageId.
    void ShowLanguage();

    CElectionDoc* m_document;
    QListWidget* m_list = nullptr;
    QLabel* m_language = nullptr;
};
