/*
 * Lists the results files of the station's election folder and lets the worker copy one in from
 * media or delete the selected ones. Both buttons run through one guard that turns a thrown error
 * into a message box. OnLoad checks the file on the medium, copies it under a working name, checks
 * the copy the same way and then renames it to the name LoadedName builds from its header.
 * RefreshList rebuilds the list and m_names together after a load, a failed copy or a delete, so
 * the two agree.
 */
#include "checkin/LoadResultsDlg.h"

#include "platform/FileCalls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "election/BallotResultsFile.h"
#include "election/ResultsFileCheck.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/FileCopy.h"
#include "election/util/FileUtils.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

const char kCaption[] = "Vurododazu Rollwright";
// The working name of a copy being loaded; never a ".brs" name.
const char kLoadingSuffix[] = ".loading";

// Built once, on first use, and shared by later dialogs. Positions and sizes are in the template's
// own units, and the ids are the ones the constructor looks up with GetDlgItem.
const CDialogTemplate& LoadResultsTemplate() {
    using Kind = CDialogTemplate::Kind;
    static const CDialogTemplate dialog(
        330, 170, "MS Sans Serif", 8,
        {{-1, Kind::Text, "Results Loaded on the System", 7, 7, 200, 9},
         {CLoadResultsDlg::IDC_LIST, Kind::ListBox, "", 7, 19, 256, 120},
         {CLoadResultsDlg::IDC_LOAD, Kind::PushButton, "Load", 273, 19, 50, 14},
         {CLoadResultsDlg::IDC_DELETE, Kind::PushButton, "Delete", 273, 38, 50, 14},
         {IDOK, Kind::PushButton, "Done", 273, 125, 50, 14},
         {CLoadResultsDlg::IDC_STATUS, Kind::Text, "", 7, 146, 316, 18}},
        true, "Load Results");
    return dialog;
}

// True for anything stat finds under the path, a folder included; any stat failure counts as
// absent.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The header of a results file of the open election, opened alone (no
// secondary copy) under its own name.
CElectionHeader ReadResultsHeader(CElectionDoc& doc, const std::string& folder, const std::string& name) {
    // Opened against the open election's header, which is what the file's own header is measured
    // by. The empty third argument is the secondary folder, so no second copy is looked for.
    CBallotResultsFile file(doc.GetElectionHeader(), folder, "", CBallotResultsFile::Station::checkIn);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);
    // The station's header names no counter batch, so the file's download
    // version was taken over: another download is another election's results.
    if (file.GetHeader().DownloadVersion != doc.GetElectionHeader().DownloadVersion)
        file.RaiseError(CRedundantRecordFile::errInvalidHeader);
    // Returned by value, so the caller keeps the header after the local file object is gone.
    return file.GetHeader();
}

// The header of a results file that may be loaded: every ballot it counts
// read through first, its words saying that nothing was loaded.
CElectionHeader LoadableHeader(CElectionDoc& doc, const std::string& folder, const std::string& name) {
    // Only errors from the read-through get the added sentence. An error from ReadResultsHeader
    // below, such as another download's version, reaches the caller with its own words.
    try {
        CResultsFileCheck::ReadThrough(folder + name);
    } catch (const CAPPException& e) {
        throw CAPPException(e.GetMessage() + " No results were loaded.");
    }
    return ReadResultsHeader(doc, folder, name);
}

}  // namespace

// The three keys alone decide the name: 12, 3 and 7 give "VC12 CB3 DL7.brs". A second load with
// the same keys therefore meets the first one's file, and OnLoad asks before replacing it.
std::string CLoadResultsDlg::LoadedName(int voteCenterKey, int counterBatchKey, int downloadVersion) {
    return "VC" + std::to_string(voteCenterKey) + " CB" + std::to_string(counterBatchKey) + " DL" +
           std::to_string(downloadVersion) + ".brs";
}

CLoadResultsDlg::CLoadResultsDlg(CElectionDoc* document, QWidget* parent) : QDialog(parent), m_pDoc(document) {
    LoadResultsTemplate().Build(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list = static_cast<QListWidget*>(GetDlgItem(this, IDC_LIST));
    // Lines sort as text, so "Machine: 10" comes before "Machine: 2", and a row number says
    // nothing about the position in m_names. OnDelete has to go through the item data instead.
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_status = static_cast<QLabel*>(GetDlgItem(this, IDC_STATUS));
    m_delete = static_cast<QPushButton*>(GetDlgItem(this, IDC_DELETE));
    // Wraps a member handler for a button. The returned lambda holds copies of this and the
    // handler pointer, so it stays usable after the constructor ends. Errors are caught here
    // because an exception must not travel out through Qt's signal delivery.
    auto guarded = [this](void (CLoadResultsDlg::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const CException& e) {
                // Clears the step text, such as "Loading results for ...", before the message box
                // opens, so it does not stand there as if the step were still running.
                SetStatus("");
                PlatformMessageBox(e.GetMessage(), kCaption, MB_OK | MB_ICONERROR);
            }
        };
    };
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_LOAD)), &QPushButton::clicked, this,
            guarded(&CLoadResultsDlg::OnLoad));
    connect(m_delete, &QPushButton::clicked, this, guarded(&CLoadResultsDlg::OnDelete));
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, &QDialog::accept);
    // Must come last: it uses the list, the status label and the Delete button fetched above.
    RefreshList();
}

std::string CLoadResultsDlg::StatusText() const {
    return m_status->text().toStdString();
}

void CLoadResultsDlg::SetStatus(const std::string& text) {
    m_status->setText(AnsiToQString(text));
    // Painted at once because the handlers work without returning to the event loop; a plain
    // setText would show only after the load had ended.
    m_status->repaint();
}

void CLoadResultsDlg::RefreshList() {
    m_list->clear();
    m_names.clear();
    const std::string& folder = m_pDoc->GetElectionFolder();
    std::string unreadable;
    for (const std::string& name : ListFilesWithExtension(folder, ".brs")) {
        std::string line;
        try {
            // Reads the whole file before its header is used, so a ballot count is listed only for
            // a file that passed the check.
            CResultsFileCheck::ReadThrough(folder + name);
            CBallotResultsFile file(m_pDoc->GetElectionHeader(), folder, "", CBallotResultsFile::Station::checkIn);
            file.Open(CRedundantRecordFile::modeOpenExisting, name);
            const CElectionHeader& header = file.GetHeader();
            line = "Machine: " + std::to_string(header.CounterBatchId) + " Version: " +
                   std::to_string(header.DownloadVersion) + " #Ballots " + std::to_string(header.recordCount) + " (" +
                   name + ")";
        } catch (const CException& e) {
            // Listed all the same, so the worker can see it and delete it.
            line = "Unreadable (" + name + ")";
            // Each unreadable file overwrites this text, so with several of them the status line
            // shows the error of the last one read.
            unreadable = e.GetMessage();
        }
        auto* item = new QListWidgetItem(AnsiToQString(line));
        // Set before the name is appended, so the size is the index the name is about to get: 0
        // for the first file, 1 for the second.
        item->setData(Qt::UserRole, static_cast<int>(m_names.size()));
        m_names.push_back(name);
        m_list->addItem(item);
    }
    if (!unreadable.empty())
        SetStatus(unreadable);
    m_delete->setEnabled(!m_names.empty());
}

void CLoadResultsDlg::OnLoad() {
    const std::string& media = m_pDoc->GetMediaFolder();
    SetStatus("Looking for results on " + media);
    if (!m_pDoc->IsBrsOnMedia()) {
        m_pDoc->Ask("Disk not inserted or no results on disk", 1);
        SetStatus("");
        return;
    }
    // Checks the file while it is still on the medium and before the worker is asked anything. A
    // throw here leaves the election folder untouched.
    const CElectionHeader header = LoadableHeader(*m_pDoc, media, CElectionDoc::kResultsFile);
    const std::string name = LoadedName(header.VoteCenterKey, header.CounterBatchKey, header.DownloadVersion);
    const std::string& folder = m_pDoc->GetElectionFolder();
    const std::string target = folder + name;
    if (FileExists(target) &&
        m_pDoc->Ask("Results for " + name + " already loaded into " + target + ".\nOkay to over-write?", 1) != IDOK) {
        SetStatus("");
        return;
    }
    SetStatus("Loading results for " + name);
    // For example "VC12 CB3 DL7.brs.loading". It lies in the same folder as the target, so the
    // last step is a rename and not another copy.
    const std::string working = name + kLoadingSuffix;
    // Clears away a working copy left by a load that was cut short.
    FileCalls::Remove(folder + working);
    try {
        if (!CopyFileReplacing(media + CElectionDoc::kResultsFile, folder + working))
            throw CAPPException("Error copying main file - " + name);
        // Called for its checks only; the header it returns is dropped. It throws when the copy
        // does not read through or does not open as this election's results, and the target has
        // not been touched by then.
        LoadableHeader(*m_pDoc, folder, working);
        if (FileCalls::Rename(folder + working, target) != 0)
            throw CAPPException("Error copying main file - " + name);
        CFile::SyncParentFolder(target);
    } catch (...) {
        // Runs for any exception, then passes it on to the guard, which shows the message. If the
        // rename had already happened, there is no working copy left to remove.
        FileCalls::Remove(folder + working);
        RefreshList();  // the list shows what the folder holds after the failure
        throw;
    }
    // Cleared before the refresh, not after it, because RefreshList may put the error of an
    // unreadable file into the status line.
    SetStatus("");
    RefreshList();
}

void CLoadResultsDlg::OnDelete() {
    for (QListWidgetItem* item : m_list->selectedItems()) {
        const int index = item->data(Qt::UserRole).toInt();
        // An index outside m_names is skipped, so a bad item value cannot pick a wrong file.
        if (index >= 0 && index < static_cast<int>(m_names.size()))
            FileCalls::Remove(m_pDoc->GetElectionFolder() + m_names[index]);
    }
    // Only after the loop: refreshing clears the list, which destroys the items being walked, and
    // renumbers m_names.
    RefreshList();
}
