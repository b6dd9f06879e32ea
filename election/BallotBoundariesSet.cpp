/*
 * Binds five columns of [Ballot Boundaries] and opens the rows by ballot or by levels and party.
 * Each Open method sets its filter before calling Open, so the condition is part of the query.
 */
#include "election/BallotBoundariesSet.h"

#include "election/RecordsetFilters.h"

CBallotBoundariesSet::CBallotBoundariesSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 5;
    m_nParams = 0;
}

std::string CBallotBoundariesSet::GetDefaultSQL() {
    return "[Ballot Boundaries]";
}

void CBallotBoundariesSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Long("[GPEntityID]", m_GPEntityID);
}

// Passing -1 adds no ballot condition here.
void CBallotBoundariesSet::OpenForBallot(std::int32_t ballot) {
    if (ballot != -1)
        AppendFilter("BallotID = ?", {IdValue(ballot)});
    Open();
}

void CBallotBoundariesSet::OpenForBoundary(std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t party) {
    CLevelCondition levels = LevelCondition(level1, level2, level3);
    AppendFilter(levels.text, levels.values);
    // A party of -1 leaves the level condition alone; another value narrows it further.
    if (party != -1)
        AndJoinFilter(" GPEntityId = ? ", {IdValue(party)});
    Open();
}
