/*
 * Shows the records of one audit or voter-history file from the election folder as plain text.
 * FillList lists the files of the current mode and selects the first; ShowSelectedFile then has
 * ReadSelectedFile turn the records into lines. OnToggle changes the mode and runs the same path
 * again. The mode decides both the extension listed and the class that reads the file, so the list
 * has to be rebuilt whenever it changes.
 */
#include "reporting/ui/ViewAuditDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "election/AuditFile.h"
#include "election/VoterHistoryFile.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "platform/Exception.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/DialogControls.h"

namespace {

CDialogTemplate ViewAuditTemplate() {
    using Kind = CDialogTemplate::Kind;
    // The text area isn't part of this template; the constructor adds it below the row of
    // controls.
    return CDialogTemplate(320, 220, "Arial", 10,
                           {{CViewAuditDlg::IDC_FILES, Kind::ComboBox, "", 7, 7, 150, 100},
                            {CViewAuditDlg::IDC_TOGGLE, Kind::PushButton, "Voter History", 165, 6, 70, 14},
                            {1, Kind::DefPushButton, "OK", 263, 6, 50, 14}},
                           true, "View Audit");
}

}  // namespace

CViewAuditDlg::CViewAuditDlg(CElectionDoc* document, QWidget* parent) : QDialog(parent), m_document(document) {
    // The layout is kept in a variable because CreateTextView needs it again after Build.
    const CDialogTemplate layout = ViewAuditTemplate();
    layout.Build(this);
    FitComboBoxes(this);
    m_files = static_cast<QComboBox*>(GetDlgItem(this, IDC_FILES));
    m_toggle = static_cast<QPushButton*>(GetDlgItem(this, IDC_TOGGLE));
    // The rectangle is in the template's units: 7 + 306 = 313 and 26 + 187 = 213, which leaves a
    // margin of 7 on the right and at the bottom of the 320 by 220 dialog.
    m_view = CreateTextView(this, IDC_TEXT, layout, QRect(7, 26, 306, 187));
    connect(static_cast<QPushButton*>(GetDlgItem(this, 1)), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_toggle, &QPushButton::clicked, this, [this] { OnToggle(); });
    connect(m_files, &QComboBox::activated, this, [this] { ShowSelectedFile(); });

    const bool waitCursor = IsCheckInStation();
    if (waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_mode = kAuditLogs;
    FillList();
    if (waitCursor)
        QApplication::restoreOverrideCursor();
}

// The mode has to change before FillList, which picks the file extension from it.
void CViewAuditDlg::OnToggle() {
    m_mode = m_mode == kAuditLogs ? kVoterHistory : kAuditLogs;
    m_toggle->setText(m_mode == kVoterHistory ? "Audit" : "Voter History");
    FillList();
}

// Filling the combo in code doesn't emit activated, so the first file is shown by an explicit
// call. In an empty folder the index is -1 and that call clears the view.
void CViewAuditDlg::FillList() {
    m_files->clear();
    const std::string folder = m_document->GetElectionFolder();
    // The stored bytes of the name go along as item data, since the displayed text is a converted
    // copy and might not name the same file.
    for (const std::string& name : ListFilesWithExtension(folder, m_mode == kAuditLogs ? ".adt" : ".vhs"))
        m_files->addItem(AnsiToQString(name), QByteArray::fromStdString(name));
    m_files->setCurrentIndex(m_files->count() > 0 ? 0 : -1);
    ShowSelectedFile();
}

std::string CViewAuditDlg::ReadSelectedFile() const {
    std::string text;
    if (m_files->currentIndex() < 0)
        return text;
    const std::string name = m_files->currentData().toByteArray().toStdString();
    const std::string folder = m_document->GetElectionFolder();
    const CElectionHeader& header = m_document->GetElectionHeader();
    if (m_mode == kAuditLogs) {
        CAuditFile file(header, folder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting, name);
        file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
        const int count = file.GetHeader().recordCount;
        // Record numbers start at 1 and run up to and including the header's count, so a count of
        // 0 gives an empty text.
        for (int n = 1; n <= count; ++n) {
            std::string entry;
            file.GetEntry(n, entry, CRedundantRecordFile::mainCopy);
            text += entry + "\r\n";
        }
        file.EndAccess(CRedundantRecordFile::mainCopy);
    } else {
        CVoterHistoryFile file(header, folder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting, name);
        file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
        const int count = file.GetHeader().recordCount;
        for (int n = 1; n <= count; ++n) {
            std::string voter;
            std::int32_t ballot = 0;
            file.GetRecord(n, voter, ballot);
            // Voter 123 with ballot 7 becomes "Voter: 123 - Ballot 7".
            text += "Voter: " + voter + " - Ballot " + std::to_string(ballot) + "\r\n";
        }
        file.EndAccess(CRedundantRecordFile::mainCopy);
    }
    return text;
}

void CViewAuditDlg::ShowSelectedFile() {
    // Cleared before the read, so that after a failure Text() doesn't still return the previous
    // file's records.
    m_text.clear();
    try {
        m_text = ReadSelectedFile();
    } catch (const CException& e) {
        m_view->setPlainText(QString());
        ReportHandlerError(e);
        return;
    }
    // m_text keeps its CR LF line ends for callers of Text(); only the copy for the widget is
    // reduced to plain LF.
    m_view->setPlainText(AnsiToQString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
