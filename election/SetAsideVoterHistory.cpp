#include "election/SetAsideVoterHistory.h"

#include <unistd.h>

#include <map>
#include <tuple>
#include <vector>

#include "election/ElectionSet.h"
#include "election/util/APPException.h"
#include "election/util/FileCopy.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoRecordset.h"
#include "platform/DaoWorkspace.h"
#include "platform/File.h"

namespace {

// Every row of the station's voter history.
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

    bool operator<(const VoterHistoryRow& other) const {
        return std::tie(voterId, voteType, electionId, ballotId, registerLine, officialId) <
               std::tie(other.voterId, other.voteType, other.electionId, other.ballotId, other.registerLine,
                        other.officialId);
    }
};

std::int32_t DatabaseElectionId(CDaoDatabase& database) {
    CElectionSet election(&database);
    election.Open();
    election.MoveFirst();
    const std::int32_t id = election.m_ElectionID;
    election.Close();
    return id;
}

// The rows in the order they are stored.
std::vector<VoterHistoryRow> ReadRows(CDaoDatabase& database) {
    std::vector<VoterHistoryRow> rows;
    CVoterHistoryRowsSet set(&database);
    set.Open();
    for (; !set.IsEOF(); set.MoveNext())
        rows.push_back({set.m_VoterID, set.m_VoteType, set.m_ElectionID, set.m_BallotID, set.m_Register_Line,
                        set.m_Election_Offical_ID});
    set.Close();
    return rows;
}

std::vector<VoterHistoryRow> ReadCopy(const std::string& path, CDaoWorkspace& workspace) {
    CDaoDatabase copy(&workspace);
    copy.Open(path, false, true, "");
    std::vector<VoterHistoryRow> rows = ReadRows(copy);
    copy.Close();
    return rows;
}

// The rows of kept that held does not have, a row that occurs twice counted
// twice, in kept's order.
std::vector<VoterHistoryRow> RowsMissingFrom(const std::vector<VoterHistoryRow>& held,
                                             const std::vector<VoterHistoryRow>& kept) {
    std::map<VoterHistoryRow, int> unmatched;
    for (const VoterHistoryRow& row : held)
        ++unmatched[row];
    std::vector<VoterHistoryRow> missing;
    for (const VoterHistoryRow& row : kept) {
        auto found = unmatched.find(row);
        if (found != unmatched.end() && found->second > 0)
            --found->second;
        else
            missing.push_back(row);
    }
    return missing;
}

void AddRows(CDaoDatabase& database, const std::vector<VoterHistoryRow>& rows) {
    CVoterHistoryRowsSet set(&database);
    set.Open();
    for (const VoterHistoryRow& row : rows) {
        set.AddNew();
        set.m_VoterID = row.voterId;
        set.m_ElectionID = row.electionId;
        set.m_BallotID = row.ballotId;
        set.m_VoteType = row.voteType;
        set.m_Register_Line = row.registerLine;
        set.m_Election_Offical_ID = row.officialId;
        set.Update();
    }
    set.Close();
}

// The rows reach the file together or not at all.
void AddRowsTogether(CDaoDatabase& database, const std::vector<VoterHistoryRow>& rows) {
    CDaoWorkspace& workspace = *database.GetWorkspace();
    workspace.BeginTrans();
    try {
        AddRows(database, rows);
        workspace.CommitTrans();
    } catch (...) {
        try {
            workspace.Rollback();
        } catch (const CException&) {
            // the failure of the adding is the one reported
        }
        throw;
    }
}

}  // namespace

CSetAsideVoterHistory::CSetAsideVoterHistory(std::string electionFolder)
    : m_electionFolder(std::move(electionFolder)) {}

std::string CSetAsideVoterHistory::PathFor(std::int32_t electionId) const {
    std::string folder = m_electionFolder;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + " voter history " + std::to_string(electionId) + ".mdb";
}

void CSetAsideVoterHistory::Keep(CDaoDatabase& database) {
    std::int32_t electionId = 0;
    try {
        electionId = DatabaseElectionId(database);
        ReadRows(database);
    } catch (const CException&) {
        // A database too old or broken to read its history has none to keep.
        return;
    }
    CarryInto(database);
    if (!CopyFileReplacing(database.GetName(), PathFor(electionId)))
        throw CAPPException("Copy Backup Files Failed");
}

void CSetAsideVoterHistory::CarryInto(CDaoDatabase& database) {
    const std::string path = PathFor(DatabaseElectionId(database));
    if (!CFile::GetStatus(path))
        return;
    const std::vector<VoterHistoryRow> kept = ReadCopy(path, *database.GetWorkspace());
    const std::vector<VoterHistoryRow> missing = RowsMissingFrom(ReadRows(database), kept);
    if (!missing.empty())
        AddRowsTogether(database, missing);
    // The history is in the database now; a copy that stays is carried again harmlessly.
    unlink(path.c_str());
    CFile::TrySyncParentFolder(path);
}
