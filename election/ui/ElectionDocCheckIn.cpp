// The check-in station's way of opening its election: its own copy in the
// election folder, taken from the medium when the folder has none or when the
// worker agrees to replace it by the medium's election.

#include "election/ui/ElectionDoc.h"

#include <sys/stat.h>

#include "election/AuditFile.h"
#include "election/ElectionInfo.h"
#include "election/ElectionSet.h"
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

int CElectionDoc::OpenCheckInElection() {
    // The station keeps no results file of its own and no medium copy of its
    // audit log; it takes the medium's election into an emptied folder.
    auto emptyElectionFolder = [this] {
        if (FileExists(m_electionFolder))
            DeleteDirectoryTree(m_electionFolder);
        if (!MakeDirectoryPath(m_electionFolder))
            ThrowInternalError();
    };
    auto takeElectionFromMedia = [this](const CElectionHeader& mediaHeader) {
        if (!CopyFileReplacing(m_mediaRoot + kDownloadFile, m_electionFolder + kDownloadFile))
            throw CAPPException("Copy Backup Files Failed");
        m_header = mediaHeader;
        CAuditFile audit(m_header, m_electionFolder, "");
        audit.Open(CRedundantRecordFile::modeCreateFile);
        audit.AddEntry("**** START OF AUDIT FILE ****");
    };

    if (!IsMdbInElectionFolder()) {
        emptyElectionFolder();
        while (!IsDldOnMedia()) {
            if (Ask("Please insert election media in drive " + m_mediaRoot, 1) != IDOK)
                return 0;
        }
        CElectionHeader mediaHeader;
        ReadHeaderFromMedia(mediaHeader);
        takeElectionFromMedia(mediaHeader);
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
            // back. It is set aside under its ElectionID before the folder is
            // emptied, and carried into that election's database whenever
            // that is opened again.
            SetFolderVoterHistoryAside();
            emptyElectionFolder();
            takeElectionFromMedia(mediaHeader);
        } else {
            if (!FileExists(m_electionFolder + kDownloadFile) &&
                !CopyFileReplacing(m_mediaRoot + kDownloadFile, m_electionFolder + kDownloadFile))
                throw CAPPException("Copy Backup Files Failed");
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

    if (m_info)
        ThrowInternalError();
    m_info = std::make_unique<CElectionInfo>(m_database.get());
    WriteAudit("Election opened");
    return 1;
}
