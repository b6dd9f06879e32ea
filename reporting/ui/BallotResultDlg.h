#pragma once
// The ballot results viewer: the cast ballots of a results file in a
// sortable list and, for the selected one, its challenged voter, its races
// with the marked choices and its write-ins. The terminal shows it as dialog
// 192, the check-in station as 513. Before the election (poll status 4) the
// list also shows each ballot's position in the file, and "Create Test" adds
// test ballots to the election's own results file.
//
// "Create Test" is offered only for the file named exactly "election.brs",
// when the document holds its results file, and in the terminal only at
// poll status 4: afterwards it would add invented ballots to real results.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "election/BallotRecord.h"
#include "election/ResultsData.h"
#include "reporting/BallotDetail.h"

class CElectionDoc;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class CBallotResultDlg : public QDialog {
public:
    // Control ids; the check-in station's template numbers the text and list
    // differently and adds "Import", which has no action and stays disabled.
    enum : int {
        IDC_DETAIL = 1085,
        IDC_LIST = 1086,
        IDC_CREATE_TEST = 2041,
        IDC_STATUS = 2042,
        IDC_FILES = 2043,
        IDC_IMPORT = 2049,
        IDC_DETAIL_CHECKIN = 2054,
        IDC_LIST_CHECKIN = 2055,
    };

    CBallotResultDlg(CElectionDoc* document, QWidget* parent = nullptr);

    // Loads the selected file into the list.
    void LoadSelectedFile();
    // Sorts by column k (the same column again turns the direction round).
    void OnColumnClick(int column);
    // Appends test ballots to the election's results file and reloads.
    void OnCreateTest();

    // Watches every status text as it is shown (tests).
    void SetStatusObserver(std::function<void(const std::string&)> observer) { m_statusObserver = std::move(observer); }

    const std::string& DetailText() const { return m_detail; }
    const std::vector<CBallotRecord>& Ballots() const { return m_ballots; }
    int SortColumn() const { return m_sortColumn; }
    QTreeWidget* List() const { return m_list; }

    int DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

private:
    void LoadNames();
    void SetupColumns();
    void FillFileList();
    void ReadFile(const std::string& name);
    void FillRows();
    void Sort();
    void ShowBallot(int position);
    void OnSelectionChanged();
    void SetStatus(const std::string& text);
    bool CreateTestAllowed(const std::string& name) const;
    std::string NameOf(CIdNameMap& names, std::int32_t id);
    // The terminal's run: one run per boundary row, shown in the status line.
    void CreateTestBallots();

    CElectionDoc* m_document;
    bool m_checkIn;
    bool m_preElection;
    std::vector<CBallotRecord> m_ballots;
    CIssueInfoMap m_issueInfo;
    CBallotIssuesMap m_ballotIssues;
    CIdNameMap m_level1Names;
    CIdNameMap m_level2Names;
    int m_sortColumn = -1;
    int m_direction = 1;
    bool m_loading = false;
    std::string m_detail;
    std::function<void(const std::string&)> m_statusObserver;

    QComboBox* m_files;
    QTreeWidget* m_list;
    QPlainTextEdit* m_text;
    QPushButton* m_createTest;
    QLabel* m_status;
};
