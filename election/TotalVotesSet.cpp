/*
 * Maps the Total Votes table to members, a row being one vote count under an issue, a
 * consideration and three level ids; it takes no parameters.
 */
#include "election/TotalVotesSet.h"

CTotalVotesSet::CTotalVotesSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 6;
    m_nParams = 0;
}

std::string CTotalVotesSet::GetDefaultSQL() {
    return "[Total Votes]";
}

void CTotalVotesSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Long("[Total Votes]", m_Total_Votes);
}
