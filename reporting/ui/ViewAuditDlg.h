#pragma once
// The audit and voter-history viewer (509, "View Audit"): lists the election
// folder's audit logs or voter-history files and shows the records of the
// chosen one, one line each. The button switches between the two kinds; its
// caption names the other kind.

#include <QDialog>
#include <string>

class CElectionDoc;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class CViewAuditDlg : public QDialog {
public:
    enum : int { IDC_TEXT = 2039, IDC_TOGGLE = 2040, IDC_FILES = 2043 };
    // Modes.
    enum : int { kVoterHistory = 0, kAuditLogs = 1 };

    CViewAuditDlg(CElectionDoc* document, QWidget* parent = nullptr);

    // Switches to the other kind of file.
    void OnToggle();
    // Shows the selected file. A file that cannot be read leaves the text
    // empty and its error in a message box; the dialog stays open.
    void ShowSelectedFile();

    int Mode() const { return m_mode; }
    const std::string& Text() const { return m_text; }

    int DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

private:
    void FillList();
    // The selected file's records as lines; failures are thrown.
    std::string ReadSelectedFile() const;

    CElectionDoc* m_document;
    int m_mode = kAuditLogs;
    std::string m_text;
    QComboBox* m_files;
    QPlainTextEdit* m_view;
    QPushButton* m_toggle;
};
