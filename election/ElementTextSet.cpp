/*
 * Binds the [Element Text] table, one row per element and language, to the recordset's members,
 * without parameter or filter.
 */
#include "election/ElementTextSet.h"

#include "election/RecordsetFilters.h"

CElementTextSet::CElementTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Counts the eight exchange calls below and must change with them.
    m_nFields = 8;
    m_nParams = 0;
}

std::string CElementTextSet::GetDefaultSQL() {
    return "[Element Text]";
}

void CElementTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Byte("[ElementID]", m_ElementID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Text]", m_Text);
    fx.Text("[ByLine]", m_ByLine);
    fx.Binary("[TextAudio]", m_TextAudio, BinaryBufferSize());
    fx.LongBinary("[ByLineAudio]", m_ByLineAudio);
}
