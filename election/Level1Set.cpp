/*
 * Binds the [Level1] table to members and opens it for one level-1 id or without a condition.
 */
#include "election/Level1Set.h"

#include "election/RecordsetFilters.h"

CLevel1Set::CLevel1Set(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 5;
    m_nParams = 0;
}

std::string CLevel1Set::GetDefaultSQL() {
    return "[Level1]";
}

void CLevel1Set::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Text("[Name]", m_Name);
    fx.Long("[Registered Voters]", m_Registered_Voters);
    fx.Text("[RegistrarID]", m_RegistrarID);
    fx.Long("[Sequence]", m_Sequence);
}

void CLevel1Set::OpenForLevel1(std::int32_t level1) {
    // -1 skips the condition, so the set opens with whatever filter it already had.
    if (level1 != -1)
        AppendFilter("Level1ID = ?", {IdValue(level1)});
    Open();
}
