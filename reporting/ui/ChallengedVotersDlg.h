#pragma once
// Challenged voters (510): the challenged ballots of a results file with the
// voter's registration, and the decision whether each counts. Decisions
// change only the ballot's flags (bit 0 keeps it out of the totals, bit 1
// marks it challenged) and are written back into the main copy on OK or when
// another file is chosen, all of a file's decisions at once (the copy written
// anew and renamed over the old one, since it is kept nowhere else); Cancel
// writes nothing.
//
// The terminal's list takes one row at a time and "Count" toggles it; the
// check-in station's takes several, with "Accept" and "Reject".

#include <QDialog>
#include <string>
#include <vector>

#include "election/BallotRecord.h"

class CElectionDoc;
class QComboBox;
class QTreeWidget;

class CChallengedVotersDlg : public QDialog {
public:
    enum : int { IDC_FILES = 2043, IDC_LIST = 2046, IDC_COUNT = 2047, IDC_ACCEPT = 2047, IDC_REJECT = 2050 };

    CChallengedVotersDlg(CElectionDoc* document, QWidget* parent = nullptr);

    // IDCANCEL at once when the dialog could not start (its error was shown).
    int DoModal();

    // The terminal's button: toggles bit 0 of the first selected ballot.
    void OnCount();
    // The station's buttons, on every selected ballot.
    void OnAccept();
    void OnReject();
    // Saves pending decisions, then shows the newly selected file.
    void OnFileChanged();
    // OK saves pending decisions; the dialog stays open when that fails.
    void accept() override;

    QTreeWidget* List() const { return m_list; }
    bool Changed() const { return m_changed; }
    bool StartFailed() const { return m_startFailed; }

private:
    void FillFileList();
    void LoadSelectedFile();
    void Save();
    void SetCountColumn(int row);
    std::vector<int> SelectedRows() const;

    CElectionDoc* m_document;
    bool m_checkIn;
    std::vector<CBallotRecord> m_ballots;
    std::vector<int> m_recordNumbers;
    std::string m_fileName;
    bool m_changed = false;
    bool m_startFailed = false;
    QComboBox* m_files;
    QTreeWidget* m_list;
};
