/*
 * Reads each issue's undervotes, overvotes, blank votes and write-in count in one row:
 * OpenForIssue stores the levels, filters on the issue unless it is -1, and opens.
 */
#include "election/SummaryIssueVotesSet.h"

#include "election/RecordsetFilters.h"

CSummaryIssueVotesSet::CSummaryIssueVotesSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 5;
    m_nParams = 3;
}

std::string CSummaryIssueVotesSet::GetDefaultSQL() {
    return "[SummaryIssueVotes]";
}

void CSummaryIssueVotesSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Long("[SumOfTotal Undervotes]", m_SumOfTotal_Undervotes);
    fx.Long("[SumOfTotal Overvotes]", m_SumOfTotal_Overvotes);
    fx.Long("[SumOfTotal Blankvotes]", m_SumOfTotal_Blankvotes);
    fx.Long("[CountOfWriteInText]", m_CountOfWriteInText);
    // What follows is exchanged as parameters, not as result columns; the five calls above and
    // three below must agree with m_nFields and m_nParams.
    fx.SetFieldType(CDaoFieldExchange::param);
    fx.Long("[Level1]", m_Level1);
    fx.Long("[Level2]", m_Level2);
    fx.Long("[Level3]", m_Level3);
}

void CSummaryIssueVotesSet::OpenForIssue(std::int32_t issue, std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    m_Level1 = level1;
    m_Level2 = level2;
    m_Level3 = level3;
    if (issue != -1)
        AppendFilter("[IssueID] = ? ", {IdValue(issue)});
    Open();
}
