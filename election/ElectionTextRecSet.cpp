/*
 * Reads the [Election Text] table, whose rows are narrowed to one language by OpenForLanguage.
 */
#include "election/ElectionTextRecSet.h"

#include "election/RecordsetFilters.h"

CElectionTextRecSet::CElectionTextRecSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 6;
    m_nParams = 0;
}

std::string CElectionTextRecSet::GetDefaultSQL() {
    return "[Election Text]";
}

void CElectionTextRecSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Long("[LanguageID]", m_LanguageID);
    fx.Text("[Description]", m_Description);
    fx.Text("[Level1Name]", m_Level1Name);
    fx.Text("[Level2Name]", m_Level2Name);
    fx.Text("[Level3Name]", m_Level3Name);
}

void CElectionTextRecSet::OpenForLanguage(std::int32_t language) {
    // The filter has to be in place before Open runs; the id is bound to the placeholder rather
    // than written into the text.
    AppendFilter("LanguageId = ?", {IdValue(language)});
    Open();
}
