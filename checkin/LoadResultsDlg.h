#pragma once
// Loading results from terminal media (dialog 141, "Results Loaded on the
// System"): a terminal's medium carries its results file "election.brs";
// "Load" copies it into the station's election folder as
// "VC<VoteCenterKey> CB<CounterBatchKey> DL<DownloadVersion>.brs" (values of
// the file's header), so the reports, viewers and upload see every loaded
// terminal together. Media with the same three values share one name.
//
// A load never leaves a damaged file under a ".brs" name. The medium's file
// is read through, every ballot its header counts (CResultsFileCheck), before
// anything is copied: a damaged one is refused with words that name the file
// and its first bad record. The copy is made under a working name, read
// through again and checked as a results file of the open election and
// download, and only then renamed over the target. A failure shows its error
// and keeps an earlier copy.

#include <QDialog>
#include <string>
#include <vector>

class CElectionDoc;
class QLabel;
class QListWidget;
class QPushButton;

class CLoadResultsDlg : public QDialog {
public:
    enum { IDD = 141, IDC_LOAD = 1021, IDC_LIST = 1022, IDC_STATUS = 1023, IDC_DELETE = 2037 };

    CLoadResultsDlg(CElectionDoc* document, QWidget* parent = nullptr);

    // Lists the election folder's results files: "Machine: %d Version: %d
    // #Ballots %d (%s)" for a file read through whole, else "Unreadable (%s)"
    // with the file's error in the status text. "Delete" is enabled exactly
    // when a line is listed.
    void RefreshList();
    void OnLoad();
    // Deletes the files of the selected lines, without asking.
    void OnDelete();

    // The listed file names; a line's item data is its index here.
    const std::vector<std::string>& Names() const { return m_names; }
    QListWidget* List() const { return m_list; }
    std::string StatusText() const;

    // The name a results file with this header is loaded under.
    static std::string LoadedName(int voteCenterKey, int counterBatchKey, int downloadVersion);

private:
    void SetStatus(const std::string& text);

    CElectionDoc* m_pDoc;
    std::vector<std::string> m_names;
    QListWidget* m_list;
    QLabel* m_status;
    QPushButton* m_delete;
};
