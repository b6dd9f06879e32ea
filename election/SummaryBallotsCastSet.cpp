/*
 * Sums ballots cast through a parameter query: OpenForBallot stores the three levels, narrows to
 * one ballot when asked and opens, while the field exchange ties the members to the query's
 * columns and parameters.
 */
#include "election/SummaryBallotsCastSet.h"

#include "election/RecordsetFilters.h"

CSummaryBallotsCastSet::CSummaryBallotsCastSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 2;
    m_nParams = 3;
}

std::string CSummaryBallotsCastSet::GetDefaultSQL() {
    return "[SummaryBallotsCast]";
}

void CSummaryBallotsCastSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[SumOfBallotsCast]", m_SumOfBallotsCast);
    fx.SetFieldType(CDaoFieldExchange::param);
    fx.Long("[Level1]", m_Level1);
    fx.Long("[Level2]", m_Level2);
    fx.Long("[Level3]", m_Level3);
}

void CSummaryBallotsCastSet::OpenForBallot(std::int32_t ballot, std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    m_Level1 = level1;
    m_Level2 = level2;
    m_Level3 = level3;
    // With -1 no ballot filter is added; with 7 only rows whose BallotID is 7 remain.
    if (ballot != -1)
        AppendFilter("[BallotID] = ? ", {IdValue(ballot)});
    Open();
}
