/*
 * Binds the [Level2] table to members and opens it by the first two level ids.
 */
#include "election/Level2Set.h"

#include "election/RecordsetFilters.h"

CLevel2Set::CLevel2Set(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 6;
    m_nParams = 0;
}

std::string CLevel2Set::GetDefaultSQL() {
    return "[Level2]";
}

void CLevel2Set::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Text("[Name]", m_Name);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Registered Voters]", m_Registered_Voters);
    fx.Text("[RegistrarID]", m_RegistrarID);
    fx.Long("[Sequence]", m_Sequence);
}

void CLevel2Set::OpenForLevel(std::int32_t level1, std::int32_t level2) {
    // The third level is passed as -1 because this table has no Level3ID column; what -1 means for
    // the other two is left to LevelCondition.
    CLevelCondition levels = LevelCondition(level1, level2, -1);
    AppendFilter(levels.text, levels.values);
    Open();
}
