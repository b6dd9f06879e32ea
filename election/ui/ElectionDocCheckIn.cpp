// The check-in station's way of opening its election: its own copy in the
// election folder, taken from the medium when the folder has none or when the
// worker agrees to replace it by the medium's election.

#include "election/ui/ElectionDoc.h"

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "election/AuditFile.h"
#include "election/ElectionInfo.h"
#include "election/ElectionSet.h"
#include "election/util/APPException.h"
#include "election/util/FileCopy.h"
#include "election/util/FileUtils.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoRecordset.h"
#include "platform/MessageBox.h"

namespace {

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Every row of the station's voter history, for keeping across a rebuild of
// the election database.
class CVoterHistoryRowsSet : public CDaoRecordset {
public:
    explicit CVoterHistoryRowsSet(CDaoDatabase* database) : CDaoRecordset(database) { m_nFields = 6; }
    std::string m_VoterID;
    std::int32_t m_ElectionID{0};
    std::int32_t m_BallotID{0};
    std::string m_VoteType;
    std::int32_t m_Register_Line{0};
    std::int32_t m_Election_Offical_ID{0};

    std::string GetDefaultSQL() override { return "[Voter History]"; }
    void DoFieldExchange(CDaoFieldExchange& fx) override {
        fx.Long("[ElectionID]", m_ElectionID);
        fx.Text("[VoterID]", m_VoterID);
        fx.Long("[BallotID]", m_BallotID);
        fx.Text("[VoteType]", m_VoteType);
        fx.Long("[Register Line]", m_Register_Line);
        fx.Long("[Election Offical ID]", m_Election_Offical_ID);
    }
};

struct VoterHistoryRow {
    std::string voterId, voteType;
    std::int32_t electionId, ballotId, registerLine, officialId;
};

// The voter history of an open database and the election it belongs to.
struct SavedVoterHistory {
    std::int32_t electionId = 0;
    std::vector<VoterHistoryRow> rows;
};

std::int32_t DatabaseElectionId(CDaoDatabase* database) {
    CElectionSet election(database);
    election.Open();
    election.MoveFirst();
    const std::int32_t id = election.m_ElectionID;
    election.Close();
    return id;
}

SavedVoterHistory ReadVoterHistory(CDaoDatabase* database) {
    SavedVoterHistory saved;
    saved.electionId = DatabaseElectionId(database);
    CVoterHistoryRowsSet rows(database);
    rows.Open();
    for (; !rows.IsEOF(); rows.MoveNext())
        saved.rows.push_back({rows.m_VoterID, rows.m_VoteType, rows.m_ElectionID, rows.m_BallotID,
                              rows.m_Register_Line, rows.m_Election_Offical_ID});
    rows.Close();
    return saved;
}

void RestoreVoterHistory(CDaoDatabase* database, const SavedVoterHistory& saved) {
    CVoterHistoryRowsSet rows(database);
    rows.Open();
    for (const VoterHistoryRow& row : saved.rows) {
        rows.AddNew();
        rows.m_VoterID = row.voterId;
        rows.m_ElectionID = row.electionId;
        rows.m_BallotID = row.ballotId;
        rows.m_VoteType = row.voteType;
        rows.m_Register_Line = row.registerLine;
        rows.m_Election_Offical_ID = row.officialId;
        rows.Update();
    }
    rows.Close();
}

// The voter history of the database about to be rebuilt, put back into the
// rebuilt one when that holds the same election.
std::function<void(CDaoDatabase&)> KeepVoterHistory(CDaoDatabase& database) {
    SavedVoterHistory saved;
    try {
        saved = ReadVoterHistory(&database);
    } catch (const CException&) {
        // A database too old or broken to read its history has none to keep.
        return {};
    }
    return [saved = std::move(saved)](CDaoDatabase& rebuilt) {
        if (DatabaseElectionId(&rebuilt) == saved.electionId)
            RestoreVoterHistory(&rebuilt, saved);
    };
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

std::function<void(CDaoDatabase&)> CElectionDoc::KeepFolderVoterHistory() {
    try {
        OpenDatabase();
    } catch (const CException&) {
        CloseDatabase();
        return {};  // a database that cannot be opened has no history to keep
    }
    std::function<void(CDaoDatabase&)> restore = KeepVoterHistory(*m_database);
    CloseDatabase();
    return restore;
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

    std::function<void(CDaoDatabase&)> carriedHistory;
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
            // A newer download of the same election replaces the copy, but
            // not the record of the cards already made: without it a voter
            // who holds a card could get a second one unasked.
            if (mediaHeader.ElectionID == localHeader.ElectionID)
                carriedHistory = KeepFolderVoterHistory();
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

    // The station is no counter batch: the database check leaves it out.
    m_header.CounterBatchKey = -1;
    m_header.CounterBatchId = -1;

    auto audit = std::make_unique<CAuditFile>(m_header, m_electionFolder, "");
    audit->Open(CRedundantRecordFile::modeOpenExisting);
    m_auditLog = std::move(audit);

    // A rebuild for the same election keeps the voter history: the cards
    // already made must still be found.
    OpenOrBuildDatabase(m_header, KeepVoterHistory);
    if (carriedHistory)
        carriedHistory(*m_database);

    if (m_info)
        ThrowInternalError();
    m_info = std::make_unique<CElectionInfo>(m_database.get());
    WriteAudit("Election opened");
    return 1;
}
