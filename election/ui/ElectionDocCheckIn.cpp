// The check-in station's way of opening its election: its own copy in the
// election folder, taken from the medium when the folder has none or when the
// worker agrees to replace it by the medium's election.

#include "election/ui/ElectionDoc.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "election/AuditFile.h"
#include "election/ElectionInfo.h"
#include "election/ElectionSet.h"
#include "election/RedundantRecordFile.h"
#include "election/SetAsideVoterHistory.h"
#include "election/SingleCopySettler.h"
#include "election/util/APPException.h"
#include "election/util/FileCopy.h"
#include "election/util/FileUtils.h"
#include "platform/DaoDatabase.h"
#include "platform/MessageBox.h"

namespace {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Files of the election folder that the medium and Build Election give
// again: the download, the style sheet, and what a copy or build cut short
// leaves under working names (the database's among them, and its engine's
// journal).
bool IsMadeAgain(const std::string& name) {
    auto startsWith = [&name](const char* start) { return name.rfind(start, 0) == 0; };
    return name == CElectionDoc::kDownloadFile || name == "layout.sty" || startsWith("election.dld.") ||
           startsWith("layout.sty.") || startsWith("election.mdb");
}

// An audit log that a start cut off before its first entry (its header alone,
// or the header still under its working name) holds nothing of its own.
bool IsAuditLogWithoutEntries(const std::string& folder, const std::string& name) {
    if (name == std::string(CElectionDoc::kAuditFile) + ".making")
        return true;
    if (name != CElectionDoc::kAuditFile)
        return false;
    const CRedundantRecordFile::CopyContents audit = CRedundantRecordFile::ReadCopy(folder + name);
    return audit.headerRead && audit.Count() == 0;
}

// Whether the election folder holds anything that neither the medium nor a
// build gives again: an audit log with entries, loaded results files, or
// anything the station does not make itself. A folder that cannot be read
// may hold anything.
bool HoldsFilesOfItsOwn(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return errno != ENOENT;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || IsMadeAgain(name) || IsAuditLogWithoutEntries(folder, name))
            continue;
        return true;
    }
    return false;
}

}  // namespace

bool CElectionDoc::IsMdbInElectionFolder() const {
    if (m_mediaRoot.empty())
        ThrowInternalError();
    return FileExists(m_electionFolder + "election.mdb");
}

bool CElectionDoc::ReadHeaderFromDatabase(CElectionHeader& header) {
    if (!IsMdbInElectionFolder())
        return false;
    const bool openedHere = !IsElectionOpen();
    if (openedHere)
        OpenDatabase();
    try {
        CElectionSet election(m_database.get());
        election.Open();
        if (election.IsEOF())
            ThrowInternalError();
        header.systemCode = "ZTK";
        header.ElectionID = election.m_ElectionID;
        header.Description = election.m_Description;
        header.VoteCenterKey = election.m_VoteCenterKey;
        header.VoteCenterLabel = election.m_VoteCenterLabel;
        header.CounterBatchKey = election.m_CounterBatchKey;
        header.CounterBatchId = election.m_CounterBatchId;
        header.DownloadVersion = election.m_DownloadVersion;
        header.pollStatus = 3;
        election.Close();
    } catch (...) {
        if (openedHere)
            CloseDatabase();
        throw;
    }
    if (openedHere)
        CloseDatabase();
    return true;
}

void CElectionDoc::SetFolderVoterHistoryAside() {
    try {
        OpenDatabase();
    } catch (const CException&) {
        CloseDatabase();
        return;  // a database that cannot be opened has no history to keep
    }
    try {
        CSetAsideVoterHistory(m_electionFolder).Keep(*m_database);
    } catch (...) {
        CloseDatabase();
        throw;
    }
    CloseDatabase();
}

void CElectionDoc::CopyDownloadFromMedia() {
    if (!CopyFileReplacing(m_mediaRoot + kDownloadFile, m_electionFolder + kDownloadFile))
        throw CAPPException("Copy Backup Files Failed");
}

void CElectionDoc::StartCheckInFolder(const CElectionHeader& mediaHeader, const std::string& note) {
    if (!MakeDirectoryPath(m_electionFolder))
        ThrowInternalError();
    CopyDownloadFromMedia();
    m_header = mediaHeader;
    CAuditFile audit(m_header, m_electionFolder, "");
    audit.Open(CRedundantRecordFile::modeCreateFile);
    audit.AddEntry("**** START OF AUDIT FILE ****");
    if (!note.empty())
        audit.AddEntry(note);
}

bool CElectionDoc::TakeMediaIntoFolderWithoutDatabase() {
    const bool ownFiles = HoldsFilesOfItsOwn(m_electionFolder);
    if (!ownFiles) {
        // Nothing in it that the medium and a build do not make again.
        DeleteDirectoryTree(m_electionFolder);
        if (!MakeDirectoryPath(m_electionFolder))
            ThrowInternalError();
    }
    while (!IsDldOnMedia()) {
        if (Ask("Please insert election media in drive " + m_mediaRoot, 1) != IDOK)
            return false;
    }
    CElectionHeader mediaHeader;
    ReadHeaderFromMedia(mediaHeader);
    if (!ownFiles) {
        StartCheckInFolder(mediaHeader, "");
        return true;
    }

    const CRedundantRecordFile::CopyContents audit = CRedundantRecordFile::ReadCopy(m_electionFolder + kAuditFile);
    if (audit.headerRead && audit.header.IsSameElection(mediaHeader)) {
        // The medium's election whose database a build did not finish: it is
        // built in this folder again, beside the audit log and results kept.
        CopyDownloadFromMedia();
        m_header = mediaHeader;
        m_settled.push_back("Settled election.mdb: missing from the secondary; built anew from the removable media");
        return true;
    }
    const std::string held = audit.headerRead ? "another election"
                             : audit.present  ? "an audit log that cannot be read"
                                              : "no audit log";
    const std::string kept = KeepElectionFolderAside();
    StartCheckInFolder(mediaHeader, "Secondary without election.mdb held " + held + "; kept as " + kept +
                                        " and overwritten from the removable media");
    return true;
}

int CElectionDoc::OpenCheckInElection() {
    // The station keeps no results file of its own and no medium copy of its
    // audit log. Its folder's audit log and the results loaded into it exist
    // nowhere else: a folder replaced by another election is kept aside.
    m_settled.clear();
    if (!IsMdbInElectionFolder()) {
        if (!TakeMediaIntoFolderWithoutDatabase())
            return 0;
    } else if (IsDldOnMedia()) {
        CElectionHeader mediaHeader, localHeader;
        ReadHeaderFromMedia(mediaHeader);
        ReadHeaderFromDatabase(localHeader);
        if (!mediaHeader.IsSameElection(localHeader) &&
            Ask("Removable media does not match secondary.  Overwrite?", 1) == IDOK) {
            // The medium's election replaces the copy, but not the record of
            // the cards already made: without it a voter who holds a card
            // could get a second one unasked, after a newer download of the
            // same election or once the replaced election's medium comes
            // back. It is set aside under its ElectionID before the folder
            // goes, and carried into that election's database whenever that
            // is opened again.
            SetFolderVoterHistoryAside();
            const std::string kept = KeepElectionFolderAside();
            StartCheckInFolder(mediaHeader, "Secondary kept as " + kept + " and overwritten from the removable media");
        } else {
            if (!FileExists(m_electionFolder + kDownloadFile))
                CopyDownloadFromMedia();
            m_header = localHeader;
        }
    } else {
        ReadHeaderFromDatabase(m_header);
    }

    // The audit log is kept here alone: a header rewrite that a crash cut
    // short is settled from the election's header and the entries behind it.
    const std::optional<std::int32_t> settledEntries =
        CSingleCopySettler::SettleHeader(m_electionFolder + kAuditFile, m_header);

    // The station is no counter batch: the database check leaves it out.
    m_header.CounterBatchKey = -1;
    m_header.CounterBatchId = -1;

    auto audit = std::make_unique<CAuditFile>(m_header, m_electionFolder, "");
    audit->Open(CRedundantRecordFile::modeOpenExisting);
    m_auditLog = std::move(audit);
    if (settledEntries)
        WriteAudit("Settled the audit log after an interruption: its header was written anew for its " +
                   std::to_string(*settledEntries) + " entries.");

    // A rebuild keeps the voter history set aside until the rebuilt database
    // of the same election holds it: the cards already made must still be
    // found, also after a replacement or rebuild that failed or was cut short.
    CSetAsideVoterHistory setAside(m_electionFolder);
    OpenOrBuildDatabase(m_header, [&setAside](CDaoDatabase& database) { setAside.Keep(database); });
    setAside.CarryInto(*m_database);
    WriteSettlements();

    if (m_info)
        ThrowInternalError();
    m_info = std::make_unique<CElectionInfo>(m_database.get());
    WriteAudit("Election opened");
    return 1;
}
