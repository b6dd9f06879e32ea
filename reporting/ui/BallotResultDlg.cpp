/*
 * Lists the ballots of one results file in sortable rows, shows the selected ballot as text and
 * can append test ballots. The constructor loads the level names and issue maps before the first
 * file, because the rows and the ballot text are built from them. Loading a file replaces
 * m_ballots and the rows together: a row carries its ballot's position in that vector, which
 * sorting and the detail view use to find the ballot. m_loading silences the selection handler
 * while rows are being replaced or moved, and the error handlers reset it because a failed load
 * leaves it set.
 */
#include "reporting/ui/BallotResultDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "election/BallotBoundariesSet.h"
#include "election/BallotResultsFile.h"
#include "election/ElectionInfo.h"
#include "election/Level1Set.h"
#include "election/Level2Set.h"
#include "election/ResultsAccumulator.h"
#include "election/ui/ElectionDoc.h"
#include "election/ui/ProgressBarDlg.h"
#include "election/util/ProgramVariant.h"
#include "platform/Exception.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/TestBallots.h"
#include "reporting/ui/DialogControls.h"

namespace {

// Holds the ballot's position in m_ballots, which stays right when sorting moves the row.
constexpr int kPositionRole = Qt::UserRole;

CDialogTemplate ResultTemplate(bool checkIn) {
    using Kind = CDialogTemplate::Kind;
    std::vector<CDialogTemplate::Item> items = {
        {CBallotResultDlg::IDC_FILES, Kind::ComboBox, "", 7, 7, 150, 100},
        {CBallotResultDlg::IDC_CREATE_TEST, Kind::PushButton, "Create Test", 165, 6, 60, 14},
        {1, Kind::DefPushButton, "OK", 353, 6, 50, 14},
        {CBallotResultDlg::IDC_STATUS, Kind::Text, "", 7, 252, 396, 10},
    };
    if (checkIn)
        items.push_back({CBallotResultDlg::IDC_IMPORT, Kind::PushButton, "Import", 231, 6, 50, 14});
    return CDialogTemplate(410, 268, "Arial", 10, items, true, "Ballot Result");
}

// The check-in station's test run: on a worker thread, each ballot style once
// with the levels of the first boundary row that names it, the two copies of
// the results file held open meanwhile.
class CCreateBallotResultsDlg : public CProgressBarDlg {
public:
    // The runs are moved in, so the worker owns its ballots; the file is only referenced and has
    // to outlive the dialog.
    CCreateBallotResultsDlg(CBallotResultsFile& file, std::vector<std::vector<CBallotRecord>> runs, QWidget* parent)
        : CProgressBarDlg("Create Ballot Results", parent), m_file(file), m_runs(std::move(runs)) {}
    // The worker uses m_file and m_runs, so it has to end before these members are destroyed;
    // joining in the base class would come too late.
    ~CCreateBallotResultsDlg() override { JoinWorker(); }

protected:
    void Run() override {
        m_file.BeginAccess(CRedundantRecordFile::bothCopies, CFile::modeReadWrite);
        try {
            int record = 0;
            for (auto& run : m_runs) {
                for (CBallotRecord& ballot : run) {
                    // An abort takes effect between two ballots, and those already appended stay
                    // in the file.
                    if (IsAborted()) {
                        m_file.EndAccess(CRedundantRecordFile::bothCopies);
                        return;
                    }
                    // The status changes at records 0, 10, 20 and so on, not for each ballot.
                    if (record % 10 == 0) {
                        m_status1 = "Record " + std::to_string(record);
                        RefreshStatus();
                    }
                    m_file.AppendBallot(ballot);
                    ++record;
                }
            }
        } catch (...) {
            // The access is ended on the way out of a failure as well, so that the file is not
            // left held open.
            m_file.EndAccess(CRedundantRecordFile::bothCopies);
            throw;
        }
        m_file.EndAccess(CRedundantRecordFile::bothCopies);
    }

private:
    CBallotResultsFile& m_file;
    std::vector<std::vector<CBallotRecord>> m_runs;
};

}  // namespace

// Whether the dialog counts as pre-election is settled here once, so a later change of the poll
// status does not alter the columns. The open check comes first, and without an open election the
// status is not asked for.
CBallotResultDlg::CBallotResultDlg(CElectionDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document), m_checkIn(IsCheckInStation()),
      m_preElection(document->IsElectionOpen() && document->GetPollStatus() == 4) {
    const CDialogTemplate layout = ResultTemplate(m_checkIn);
    layout.Build(this);
    FitComboBoxes(this);
    m_files = static_cast<QComboBox*>(GetDlgItem(this, IDC_FILES));
    m_createTest = static_cast<QPushButton*>(GetDlgItem(this, IDC_CREATE_TEST));
    m_status = static_cast<QLabel*>(GetDlgItem(this, IDC_STATUS));
    m_text = CreateTextView(this, m_checkIn ? IDC_DETAIL_CHECKIN : IDC_DETAIL, layout, QRect(7, 26, 180, 222));
    m_list = CreateReportList(this, m_checkIn ? IDC_LIST_CHECKIN : IDC_LIST, layout, QRect(192, 26, 211, 222), false);
    // The template has this button only in the check-in station, so elsewhere there is nothing to
    // disable.
    if (QWidget* import = GetDlgItem(this, IDC_IMPORT))
        import->setEnabled(false);
    m_createTest->setEnabled(false);

    connect(static_cast<QPushButton*>(GetDlgItem(this, 1)), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_createTest, &QPushButton::clicked, this, [this] { OnCreateTest(); });
    // activated comes from the user's choice and not from filling the box in code, which is why
    // FillFileList loads the first selection itself.
    connect(m_files, &QComboBox::activated, this, [this] {
        try {
            LoadSelectedFile();
        } catch (const CException& e) {
            // The load may have failed between setting and clearing the flag; left set, it would
            // keep later selections from showing their ballot.
            m_loading = false;
            ReportHandlerError(e);
        }
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        LoadNames();
        SetupColumns();
        FillFileList();
    } catch (const CException& e) {
        m_loading = false;
        // The wait cursor is taken off before the error is reported, so the message does not
        // appear under it. Each way out of the constructor's loading has to restore it exactly
        // once.
        QApplication::restoreOverrideCursor();
        ReportHandlerError(e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Without a database the maps stay empty, and the level columns then show empty names.
void CBallotResultDlg::LoadNames() {
    m_level1Names.InitHashTable(17);
    m_level2Names.InitHashTable(17);
    CDaoDatabase* db = m_document->GetDatabase();
    if (!db)
        return;
    {
        CLevel1Set set(db);
        set.Open();
        for (; !set.IsEOF(); set.MoveNext())
            m_level1Names[CId(set.m_Level1ID)] = set.m_Name;
    }
    {
        CLevel2Set set(db);
        set.Open();
        for (; !set.IsEOF(); set.MoveNext())
            m_level2Names[CId(set.m_Level2ID)] = set.m_Name;
    }
    LoadBallotIssuesMap(m_ballotIssues, *db);
    LoadIssueInfoMap(m_issueInfo, *db);
}

void CBallotResultDlg::SetupColumns() {
    const int width = ListClientWidth(m_list);
    // The five columns share ten units (2 + 1 + 1 + 3 + 3); the eleventh is for "Seq", which also
    // takes the rounding remainder. At width 224 before the election u is 20, the five take 200
    // and "Seq" gets 24.
    const int u = width / (m_preElection ? 11 : 10);
    std::string level1 = "Level 1", level2 = "Level 2";
    if (CElectionInfo* info = m_document->GetElectionInfo()) {
        if (!info->GetLevel1Name().empty())
            level1 = info->GetLevel1Name();
        if (!info->GetLevel2Name().empty())
            level2 = info->GetLevel2Name();
    }
    QStringList captions = {"SN", "Cat", "Bal", AnsiToQString(level1), AnsiToQString(level2)};
    std::vector<int> widths = {2 * u, u, u, 3 * u, 3 * u};
    if (m_preElection) {
        captions << "Seq";
        widths.push_back(width - 10 * u);
    }
    SetReportColumns(m_list, captions, widths);
}

void CBallotResultDlg::FillFileList() {
    FillResultsFileCombo(m_files, *m_document);
    LoadSelectedFile();
}

void CBallotResultDlg::SetStatus(const std::string& text) {
    m_status->setText(AnsiToQString(text));
    m_status->repaint();
    if (m_statusObserver)
        m_statusObserver(text);
}

// Test ballots go into the election's own results file, so the button is offered only while that
// file is the one selected and open in the document. The terminal also requires poll status 4; the
// check-in station does not.
bool CBallotResultDlg::CreateTestAllowed(const std::string& name) const {
    if (name != CElectionDoc::kResultsFile || !m_document->GetResultsFile())
        return false;
    return m_checkIn || m_document->GetPollStatus() == 4;
}

void CBallotResultDlg::ReadFile(const std::string& name) {
    CBallotResultsFile file(m_document->GetElectionHeader(), m_document->GetElectionFolder(), "",
                            m_checkIn ? CBallotResultsFile::Station::checkIn : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);
    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeReadWrite);
    const int n = file.GetHeader().recordCount;
    // A negative record count is taken as no ballots, and the loop below then does not run either.
    m_ballots.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        if (i % 10 != 0)
            SetStatus("Loading ballot " + std::to_string(i) + " of " + std::to_string(n));
        // Records are numbered from 1 and the vector from 0: record 1 goes to m_ballots[0].
        file.ReadBallot(i + 1, m_ballots[static_cast<std::size_t>(i)], CRedundantRecordFile::mainCopy);
    }
    file.EndAccess(CRedundantRecordFile::mainCopy);
}

std::string CBallotResultDlg::NameOf(CIdNameMap& names, std::int32_t id) {
    return names[CId(id)];  // an id without a name enters the map with an empty one
}

// Replaces ballots, rows and detail for the file selected in the box. With nothing selected the
// name stays empty, which leaves the list empty and the test button disabled.
void CBallotResultDlg::LoadSelectedFile() {
    m_loading = true;
    m_ballots.clear();
    std::string name;
    if (m_files->currentIndex() >= 0) {
        name = m_files->currentData().toByteArray().toStdString();
        ReadFile(name);
    }
    m_createTest->setEnabled(CreateTestAllowed(name));
    FillRows();
    // Cleared before a row is made current below, so that the selection handler shows that ballot.
    m_loading = false;
    // The sort column returns to the serial number, while m_direction keeps its last value.
    m_sortColumn = 0;
    Sort();
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    } else {
        // An empty list selects nothing, so the text of the former file has to be removed here.
        m_detail.clear();
        m_text->clear();
    }
    SetStatus("Total number of ballots " + std::to_string(m_ballots.size()));
    m_list->setFocus();
}

void CBallotResultDlg::FillRows() {
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_ballots.size(); ++i) {
        const CBallotRecord& b = m_ballots[i];
        // The serial is shown unsigned, so one with its top bit set appears as a large number and
        // not as a negative one.
        QStringList columns = {QString::number(static_cast<std::uint32_t>(b.serial)), QString::number(b.reserved),
                               QString::number(b.BallotID), AnsiToQString(NameOf(m_level1Names, b.Level1ID)),
                               AnsiToQString(NameOf(m_level2Names, b.Level2ID))};
        // The position in the file, counted from 0.
        if (m_preElection)
            columns << QString::number(i);
        auto* item = new QTreeWidgetItem(columns);
        item->setData(0, kPositionRole, static_cast<int>(i));
        items.push_back(item);
    }
    m_list->addTopLevelItems(items);
}

// A second click on the sorted column turns the direction round, and another column starts at 1:
// after sorting by column 0 with direction 1, clicking 0 gives -1 and then clicking 2 gives 1.
void CBallotResultDlg::OnColumnClick(int column) {
    m_direction = column == m_sortColumn ? -m_direction : 1;
    m_sortColumn = column;
    Sort();
}

void CBallotResultDlg::Sort() {
    // The former value is put back at the end, so a caller that has the flag set keeps it set.
    const bool wasLoading = m_loading;
    m_loading = true;
    // Remembered before the rows are taken out, since that changes the current row. The items are
    // moved and not deleted, so the pointer stays good.
    QTreeWidgetItem* current = m_list->currentItem();
    std::vector<QTreeWidgetItem*> items;
    // Taking a row out hands its ownership to this method until it is added to the list again.
    while (m_list->topLevelItemCount() > 0)
        items.push_back(m_list->takeTopLevelItem(0));
    auto keyOf = [this](const QTreeWidgetItem* item) {
        const int position = item->data(0, kPositionRole).toInt();
        const CBallotRecord& b = m_ballots[static_cast<std::size_t>(position)];
        return CBallotRowKey{b.serial, b.reserved, b.BallotID, NameOf(m_level1Names, b.Level1ID),
                             NameOf(m_level2Names, b.Level2ID), position};
    };
    // Rows that compare equal keep file order.
    std::sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const CBallotRowKey keyA = keyOf(a), keyB = keyOf(b);
        const int order = CompareBallotRows(keyA, keyB, m_sortColumn, m_direction);
        // std::sort does not keep equal elements in order by itself, so the position decides
        // between them. It is compared without the direction, so equal rows stay in file order in
        // a reversed sort too.
        return order != 0 ? order < 0 : keyA.position < keyB.position;
    });
    for (QTreeWidgetItem* item : items)
        m_list->addTopLevelItem(item);
    if (current)
        m_list->setCurrentItem(current);
    m_loading = wasLoading;
}

void CBallotResultDlg::OnSelectionChanged() {
    if (m_loading)
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    ShowBallot(selected.front()->data(0, kPositionRole).toInt());
}

// m_detail is emptied first, so after a bad position or a failure it does not still hold the
// ballot shown before.
void CBallotResultDlg::ShowBallot(int position) {
    m_detail.clear();
    if (position < 0 || static_cast<std::size_t>(position) >= m_ballots.size())
        return;
    try {
        m_detail = BallotDetailText(m_ballots[static_cast<std::size_t>(position)], m_ballotIssues, m_issueInfo);
    } catch (const CException& e) {
        m_text->clear();
        ReportHandlerError(e);
        return;
    }
    // Only the view gets plain line feeds; m_detail keeps its text as built.
    m_text->setPlainText(AnsiToQString(m_detail).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CBallotResultDlg::OnCreateTest() {
    try {
        CreateTestBallots();
        // Reads the file again from disk, so the new ballots get rows and positions like the
        // others.
        LoadSelectedFile();
    } catch (const CException& e) {
        m_loading = false;
        ReportHandlerError(e);
    }
}

// Builds the runs in memory first and opens the results file for writing afterwards, so a failure
// while reading the boundaries leaves the file untouched.
void CBallotResultDlg::CreateTestBallots() {
    CBallotResultsFile* results = m_document->GetResultsFile();
    CDaoDatabase* db = m_document->GetDatabase();
    if (!results || !db)
        return;
    // A ballot style without issues in the database is passed over: its
    // ballots could never be counted and would stop every later count.
    std::vector<std::vector<CBallotRecord>> runs;
    std::map<std::int32_t, bool> seen;
    CBallotBoundariesSet boundaries(db);
    boundaries.Open();
    for (; !boundaries.IsEOF(); boundaries.MoveNext()) {
        CBallotIssues issues;
        if (!m_ballotIssues.Lookup(CId(boundaries.m_BallotID), issues))
            continue;
        // The check-in station makes one run per ballot style and the terminal one per boundary
        // row: rows with styles 5, 5, 8 give two runs at the check-in station and three at the
        // terminal.
        if (m_checkIn && seen[boundaries.m_BallotID])
            continue;
        seen[boundaries.m_BallotID] = true;
        runs.push_back(MakeTestBallots(boundaries.m_BallotID, boundaries.m_Level1ID, boundaries.m_Level2ID,
                                       boundaries.m_Level3ID, issues, m_issueInfo));
    }

    if (m_checkIn) {
        CCreateBallotResultsDlg progress(*results, std::move(runs), this);
        progress.DoModal();
        return;
    }
    results->BeginAccess(CRedundantRecordFile::bothCopies, CFile::modeReadWrite);
    try {
        // The numbering goes on from the ballots already loaded: with 12 in the list the first new
        // one is reported as number 13.
        std::size_t count = m_ballots.size();
        for (auto& run : runs) {
            for (CBallotRecord& ballot : run) {
                ++count;
                SetStatus("Adding ballot Number " + std::to_string(count) + " ID " + std::to_string(ballot.BallotID) +
                          " Level1 " + std::to_string(ballot.Level1ID) + " Level2 " + std::to_string(ballot.Level2ID) +
                          " Level3 " + std::to_string(ballot.Level3ID));
                results->AppendBallot(ballot);
            }
        }
    } catch (...) {
        // Ends the access before passing the failure on to OnCreateTest, which reports it. Ballots
        // appended before the failure are not taken back.
        results->EndAccess(CRedundantRecordFile::bothCopies);
        throw;
    }
    results->EndAccess(CRedundantRecordFile::bothCopies);
}
