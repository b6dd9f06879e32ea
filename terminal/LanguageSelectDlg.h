#pragma once
// Dialog 180, "Please Select the Ballot Language": the election's languages
// in a list (in the table's order, not sorted), the current one selected (the
// first when none matches); OK takes the selected one. Readiness testing asks
// it for the language of a test ballot.

#include <QDialog>

class CElectionDoc;
class QListWidget;

class CLanguageSelectDlg : public QDialog {
public:
    enum { IDD = 180, IDC_LANGUAGES = 1047 };

    CLanguageSelectDlg(int languageId, CElectionDoc* document, QWidget* parent = nullptr);

    // Fills the list. A failure is written to the audit log and shown in a
    // message box; the dialog stays open.
    void OnInitDialog();
    void OnOK();
    // IDOK with m_languageId the chosen language, or IDCANCEL.
    int DoModal();

    QListWidget* List() const { return m_list; }

    int m_languageId;

private:
    CElectionDoc* m_document;
    QListWidget* m_list = nullptr;
};
