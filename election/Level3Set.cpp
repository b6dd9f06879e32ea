/*
 * Binds the [Level3] table to members and opens it by up to three level ids.
 */
#include "election/Level3Set.h"

#include "election/RecordsetFilters.h"

CLevel3Set::CLevel3Set(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 7;
    m_nParams = 0;
}

std::string CLevel3Set::GetDefaultSQL() {
    return "[Level3]";
}

void CLevel3Set::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Text("[Name]", m_Name);
    fx.Long("[Registered Voters]", m_Registered_Voters);
    fx.Text("[RegistrarID]", m_RegistrarID);
    fx.Long("[Sequence]", m_Sequence);
}

void CLevel3Set::OpenForLevel(std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    // The text and its values come as a pair and have to be passed on together; there is no -1
    // test here, as LevelCondition receives the ids unchanged.
    CLevelCondition levels = LevelCondition(level1, level2, level3);
    AppendFilter(levels.text, levels.values);
    Open();
}
