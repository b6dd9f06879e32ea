/*
 * Reads votes summed per choice: OpenForConsideration stores the levels, adds up to two filters
 * and opens the query whose columns the field exchange maps.
 */
#include "election/SummaryConsVotesSet.h"

#include "election/RecordsetFilters.h"

CSummaryConsVotesSet::CSummaryConsVotesSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 3;
    m_nParams = 3;
}

std::string CSummaryConsVotesSet::GetDefaultSQL() {
    return "[SummaryConsVotes]";
}

void CSummaryConsVotesSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Long("[SumOfTotal Votes]", m_SumOfTotal_Votes);
    fx.SetFieldType(CDaoFieldExchange::param);
    fx.Long("[Level1]", m_Level1);
    fx.Long("[Level2]", m_Level2);
    fx.Long("[Level3]", m_Level3);
}

void CSummaryConsVotesSet::OpenForConsideration(std::int32_t issue, std::int32_t consideration, std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    m_Level1 = level1;
    m_Level2 = level2;
    m_Level3 = level3;
    // The second clause begins with AND and so needs the first: issue 5 with consideration 3 adds
    // both, while issue -1 with consideration 3 adds neither.
    if (issue != -1) {
        AppendFilter("[IssueID] = ? ", {IdValue(issue)});
        if (consideration != -1)
            AppendFilter(" AND [ConsiderationID] = ?", {IdValue(consideration)});
    }
    Open();
}
