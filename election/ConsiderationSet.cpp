/*
 * Binds the table of choices and opens it for one issue or, given -1, for all of them.
 */
#include "election/ConsiderationSet.h"

#include "election/RecordsetFilters.h"

CConsiderationSet::CConsiderationSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 8;
    m_nParams = 0;
}

std::string CConsiderationSet::GetDefaultSQL() {
    return "[Consideration]";
}

void CConsiderationSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    // Exchanged as a 32-bit value here, while the sets for choice texts, parties and elements
    // exchange this id as a byte.
    fx.Long("[ConsiderationID]", m_ConsiderationID);
    fx.Long("[Sequence]", m_Sequence);
    fx.Bool("[KeepWithNext]", m_KeepWithNext);
    fx.DateTime("[FiledOn]", m_FiledOn);
    fx.Text("[RegistrarID]", m_RegistrarID);
    fx.Long("[CandidateId]", m_CandidateId);
    fx.Long("[Flags]", m_Flags);
}

void CConsiderationSet::OpenForIssue(std::int32_t issue) {
    if (issue != -1)
        AppendFilter("IssueID = ?", {IdValue(issue)});
    Open();
}
