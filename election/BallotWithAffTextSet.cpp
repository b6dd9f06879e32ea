#include "election/BallotWithAffTextSet.h"

#include "election/RecordsetFilters.h"

CBallotWithAffTextSet::CBallotWithAffTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 8;
    m_nParams = 0;
}

std::string CBallotWithAffTextSet::GetDefaultSQL() {
    return "[BallotWithAffText]";
}

void CBallotWithAffTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Description]", m_Description);
    fx.LongBinary("[DescriptionAudio]", m_DescriptionAudio);
}

void CBallotWithAffTextSet::OpenFiltered(std::int32_t ballot, std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t party, std::int32_t language) {
    CLevelCondition levels = LevelCondition(level1, level2, level3);
    AppendFilter(levels.text, levels.values);
    if (ballot != -1)
        AndJoinFilter(" BallotID = ? ", {IdValue(ballot)});
    if (party != -1)
        AndJoinFilter(" GPEntityID = ? ", {IdValue(party)});
    if (language != -1)
        AndJoinFilter(" LanguageID = ? ", {IdValue(language)});
    Open();
}
