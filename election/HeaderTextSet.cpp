/*
 * Binds the [Header Text] table, text and audio by header and language, to members.
 */
#include "election/HeaderTextSet.h"

#include "election/RecordsetFilters.h"

CHeaderTextSet::CHeaderTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 4;
    m_nParams = 0;
}

std::string CHeaderTextSet::GetDefaultSQL() {
    return "[Header Text]";
}

void CHeaderTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[HeaderID]", m_HeaderID);
    fx.Long("[LanguageID]", m_LanguageID);
    fx.Text("[Header]", m_Header);
    // The audio's size argument comes from BinaryBufferSize(), not from a constant here.
    fx.Binary("[HeaderAudio]", m_HeaderAudio, BinaryBufferSize());
}
