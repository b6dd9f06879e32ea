/*
 * Binds the table of choice elements and opens it whole, for one issue, or for one choice of an
 * issue.
 */
#include "election/ConsiderationElementsSet.h"

#include "election/RecordsetFilters.h"

CConsiderationElementsSet::CConsiderationElementsSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 5;
    m_nParams = 0;
}

std::string CConsiderationElementsSet::GetDefaultSQL() {
    return "[Consideration Elements]";
}

void CConsiderationElementsSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Byte("[ElementID]", m_ElementID);
    fx.Byte("[state_id]", m_state_id);
    fx.Text("[Description]", m_Description);
}

void CConsiderationElementsSet::OpenForConsideration(std::int32_t issue, std::int32_t consideration) {
    // The choice counts only within an issue: issue 12 with consideration -1 selects the whole
    // issue, while issue -1 with consideration 3 adds no filter and opens every row.
    if (issue != -1) {
        AppendFilter("IssueID = ? ", {IdValue(issue)});
        if (consideration != -1)
            AppendFilter(" AND ConsiderationID = ?", {IdValue(consideration)});
    }
    Open();
}
