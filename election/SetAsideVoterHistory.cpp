#include "election/SetAsideVoterHistory.h"

#include "platform/FileCalls.h"

#include <unistd.h>

#include <map>
#include <tuple>
#include <vector>

#include "election/ElectionSet.h"
#include "election/VoterHistorySet.h"
#include "election/util/APPException.h"
#include "election/util/FileCopy.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoRecordset.h"
#include "platform/DaoWorkspace.h"
#include "platform/File.h"

namespace {

// Every row of the station's voter history: the history's record set
// without its filter.
class CVoterHistoryRowsSet : public CVoterHistorySet {
public:
    explicit CVoterHistoryRowsSet(CDaoDatabase* database) : CVoterHistorySet(database) { m_nParams = 0; }

    std::string GetDefaultSQL() override { return "[Voter History]"; }
    void DoFieldExchange(CDaoFieldExchange& fx) override { ExchangeRow(fx); }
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

// Adds the rows of the copy at path that database, holding held, lacks, then
// removes the copy: the history is in the database now, and a copy that
// stays (a crash in between) is carried again harmlessly.
void CarryCopy(CDaoDatabase& database, const std::string& path, const std::vector<VoterHistoryRow>& held) {
    const std::vector<VoterHistoryRow> missing = RowsMissingFrom(held, ReadCopy(path, *database.GetWorkspace()));
    if (!missing.empty())
        AddRowsTogether(database, missing);
    FileCalls::Remove(path);
    CFile::TrySyncParentFolder(path);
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
    std::vector<VoterHistoryRow> held;
    try {
        electionId = DatabaseElectionId(database);
        held = ReadRows(database);
    } catch (const CException&) {
        // A database too old or broken to read its history has none to keep.
        return;
    }
    const std::string path = PathFor(electionId);
    if (CFile::GetStatus(path))
        CarryCopy(database, path, held);
    if (!CopyFileReplacing(database.GetName(), path))
        throw CAPPException("Copy Backup Files Failed");
}

void CSetAsideVoterHistory::CarryInto(CDaoDatabase& database) {
    const std::string path = PathFor(DatabaseElectionId(database));
    if (CFile::GetStatus(path))
        CarryCopy(database, path, ReadRows(database));
}
