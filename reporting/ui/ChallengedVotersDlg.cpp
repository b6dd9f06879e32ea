/*
 * Shows the ballots of one results file that are marked challenged or not counted and lets the
 * operator decide whether each counts. LoadSelectedFile reads them into m_ballots with their
 * record numbers in m_recordNumbers, and each list row carries its index into both. The button
 * handlers change flags only in memory and set m_changed. Save later writes the ballots back under
 * those record numbers, so the two vectors and m_fileName must keep describing the same file until
 * it has run.
 */
#include "reporting/ui/ChallengedVotersDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/BallotDetail.h"
#include "reporting/ui/DialogControls.h"

namespace {

// Index of the last column, captioned "Accept" or "Count"; it must follow the column order given
// in the constructor and in the row texts.
constexpr int kCountColumn = 4;

CDialogTemplate ChallengedTemplate(bool checkIn) {
    using Kind = CDialogTemplate::Kind;
    std::vector<CDialogTemplate::Item> items = {
        {CChallengedVotersDlg::IDC_FILES, Kind::ComboBox, "", 7, 7, 150, 100},
        {1, Kind::DefPushButton, "OK", 297, 6, 50, 14},
        {2, Kind::PushButton, "Cancel", 297, 24, 50, 14},
    };
    // IDC_ACCEPT and IDC_COUNT are the same number, 2047, so only one of the two buttons may be in
    // the template, or a lookup by id would be ambiguous.
    if (checkIn) {
        items.push_back({CChallengedVotersDlg::IDC_ACCEPT, Kind::PushButton, "Accept", 297, 60, 50, 14});
        items.push_back({CChallengedVotersDlg::IDC_REJECT, Kind::PushButton, "Reject", 297, 78, 50, 14});
    } else {
        items.push_back({CChallengedVotersDlg::IDC_COUNT, Kind::PushButton, "Count", 297, 60, 50, 14});
    }
    return CDialogTemplate(354, 200, "MS Sans Serif", 12, items, true, "Challenged Voters");
}

// Turns a CException from the handler into an error box, so the dialog stays open; other exception
// types pass through.
template <typename Handler>
void Guarded(Handler handler) {
    try {
        handler();
    } catch (const CException& e) {
        ReportHandlerError(e);
    }
}

}  // namespace

CChallengedVotersDlg::CChallengedVotersDlg(CElectionDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document), m_checkIn(IsCheckInStation()) {
    const CDialogTemplate layout = ChallengedTemplate(m_checkIn);
    layout.Build(this);
    FitComboBoxes(this);
    m_files = static_cast<QComboBox*>(GetDlgItem(this, IDC_FILES));
    // The list is not a template item, so it is made here from the same layout. Several rows can
    // be selected only at the check-in station.
    m_list = CreateReportList(this, IDC_LIST, layout, QRect(7, 26, 283, 167), m_checkIn);
    connect(static_cast<QPushButton*>(GetDlgItem(this, 1)), &QPushButton::clicked, this,
            &CChallengedVotersDlg::accept);
    // Cancel goes straight to QDialog::reject and so never reaches Save.
    connect(static_cast<QPushButton*>(GetDlgItem(this, 2)), &QPushButton::clicked, this, &QDialog::reject);
    if (m_checkIn) {
        connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_ACCEPT)), &QPushButton::clicked, this,
                [this] { OnAccept(); });
        connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_REJECT)), &QPushButton::clicked, this,
                [this] { OnReject(); });
    } else {
        connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_COUNT)), &QPushButton::clicked, this,
                [this] { OnCount(); });
    }
    // Qt emits activated only for a choice by the user, so the setCurrentIndex calls in this
    // dialog do not start another save and load.
    connect(m_files, &QComboBox::activated, this, [this] { OnFileChanged(); });

    // The widths are shares of 11 units, 3 + 1 + 3 + 3 + 1. A client width of 560 gives u = 50 and
    // columns of 150, 50, 150, 150 and 50, with 10 pixels left over.
    const int u = ListClientWidth(m_list) / 11;
    SetReportColumns(m_list, {"Name", "DOB", "Address", "City", m_checkIn ? "Accept" : "Count"},
                     {3 * u, u, 3 * u, 3 * u, u});
    // A file that cannot be read must not throw out of the constructor; the failure is shown and
    // remembered, and DoModal then returns without opening the dialog.
    try {
        FillFileList();
    } catch (const CException& e) {
        ReportHandlerError(e);
        m_startFailed = true;
    }
}

int CChallengedVotersDlg::DoModal() {
    if (m_startFailed)
        return IDCANCEL;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CChallengedVotersDlg::FillFileList() {
    FillResultsFileCombo(m_files, *m_document);
    LoadSelectedFile();
}

// Drops the previous file's state before reading, so pending decisions must have been saved by
// then.
void CChallengedVotersDlg::LoadSelectedFile() {
    m_changed = false;
    m_ballots.clear();
    m_recordNumbers.clear();
    m_list->clear();
    m_fileName.clear();
    if (m_files->currentIndex() < 0)
        return;
    const std::string name = m_files->currentData().toByteArray().toStdString();
    CBallotResultsFile file(m_document->GetElectionHeader(), m_document->GetElectionFolder(), "",
                            m_checkIn ? CBallotResultsFile::Station::checkIn : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);
    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
    const int count = file.GetHeader().recordCount;
    // Record numbers run from 1 to recordCount inclusive.
    for (int r = 1; r <= count; ++r) {
        CBallotRecord ballot;
        file.ReadBallot(r, ballot, CRedundantRecordFile::mainCopy);
        // Either flag is enough: a ballot kept out of the totals is listed even when it is not
        // marked challenged.
        if (ballot.flags & (CBallotRecord::kNotCounted | CBallotRecord::kChallenged)) {
            m_ballots.push_back(std::move(ballot));
            m_recordNumbers.push_back(r);
        }
    }
    file.EndAccess(CRedundantRecordFile::mainCopy);
    // Set only after every record was read. If reading throws, the name stays empty and Save
    // returns without writing a partly read file.
    m_fileName = name;

    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_ballots.size(); ++i) {
        const CChallengedRow row = ChallengedRowTexts(m_ballots[i]);
        auto* item = new QTreeWidgetItem(QStringList{AnsiToQString(row.name), AnsiToQString(row.birthYear),
                                                     AnsiToQString(row.street), AnsiToQString(row.cityLine),
                                                     CountedText(m_ballots[i].flags)});
        // The handlers find the ballot through this index, not through the row's position.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        items.push_back(item);
    }
    m_list->addTopLevelItems(items);
}

// Returns row positions from top to bottom, which callers must still translate into ballot indexes
// through the item data.
std::vector<int> CChallengedVotersDlg::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CChallengedVotersDlg::SetCountColumn(int row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const int index = item->data(0, Qt::UserRole).toInt();
    item->setText(kCountColumn, CountedText(m_ballots[static_cast<std::size_t>(index)].flags));
}

void CChallengedVotersDlg::OnCount() {
    m_changed = true;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    CBallotRecord& ballot = m_ballots[static_cast<std::size_t>(m_list->topLevelItem(rows.front())->data(0, Qt::UserRole).toInt())];
    // The XOR flips bit 0 and the OR makes sure bit 1 is set. Flags 2 (challenged, counted) become
    // 3, and the next click makes them 2 again; flags 1 also become 2.
    ballot.flags = (ballot.flags ^ CBallotRecord::kNotCounted) | CBallotRecord::kChallenged;
    SetCountColumn(rows.front());
}

void CChallengedVotersDlg::OnAccept() {
    m_changed = true;
    for (int row : SelectedRows()) {
        CBallotRecord& ballot = m_ballots[static_cast<std::size_t>(m_list->topLevelItem(row)->data(0, Qt::UserRole).toInt())];
        // Clears bit 0 whatever it was, so accepting twice changes nothing more: 3 becomes 2, and
        // 2 stays 2.
        ballot.flags = (ballot.flags & ~CBallotRecord::kNotCounted) | CBallotRecord::kChallenged;
        SetCountColumn(row);
    }
}

void CChallengedVotersDlg::OnReject() {
    m_changed = true;
    for (int row : SelectedRows()) {
        CBallotRecord& ballot = m_ballots[static_cast<std::size_t>(m_list->topLevelItem(row)->data(0, Qt::UserRole).toInt())];
        // Sets both bits, so 2 becomes 3 and a ballot already rejected stays at 3.
        ballot.flags |= CBallotRecord::kNotCounted | CBallotRecord::kChallenged;
        SetCountColumn(row);
    }
}

void CChallengedVotersDlg::Save() {
    // Ballots and record numbers are matched by index; with unequal lengths a decision could land
    // on another voter's record, so nothing is opened.
    if (m_ballots.size() != m_recordNumbers.size())
        ThrowInternalError();
    if (m_fileName.empty())
        return;
    CBallotResultsFile file(m_document->GetElectionHeader(), m_document->GetElectionFolder(), "",
                            m_checkIn ? CBallotResultsFile::Station::checkIn : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, m_fileName);
    // The file is the station's only copy of a terminal's results: it is
    // written anew and put in place whole, never rewritten record by record.
    file.WriteBallotsAnew(m_recordNumbers, m_ballots, CRedundantRecordFile::mainCopy);
    // Reached only when the write did not throw; after a failure the flag stays set and the next
    // OK or file change tries again.
    m_changed = false;
}

// The combo box already shows the new file here, but m_fileName still names the old one, which is
// the file Save writes.
void CChallengedVotersDlg::OnFileChanged() {
    try {
        if (m_changed)
            Save();
    } catch (const CException& e) {
        // The decisions stay on the screen with the file they belong to.
        const int shown = m_files->findData(QByteArray::fromStdString(m_fileName));
        m_files->setCurrentIndex(shown);
        ReportHandlerError(e);
        return;
    }
    // Runs only once the old file's decisions are stored, because loading discards them.
    Guarded([this] { LoadSelectedFile(); });
}

void CChallengedVotersDlg::accept() {
    try {
        if (m_changed)
            Save();
    } catch (const CException& e) {
        ReportHandlerError(e);
        return;
    }
    QDialog::accept();
}
