/*
 * Binds the vote totals of an issue within a boundary to members.
 */
#include "election/IssueVoteRecSet.h"

CIssueVoteRecSet::CIssueVoteRecSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 7;
    m_nParams = 0;
}

std::string CIssueVoteRecSet::GetDefaultSQL() {
    // One of the table's columns has this same name; the table also holds the overvotes and blank
    // votes.
    return "[Total Undervotes]";
}

void CIssueVoteRecSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Long("[IssueID]", m_IssueID);
    fx.Long("[Total Undervotes]", m_Total_Undervotes);
    fx.Long("[Total Overvotes]", m_Total_Overvotes);
    fx.Long("[Total Blankvotes]", m_Total_Blankvotes);
}
