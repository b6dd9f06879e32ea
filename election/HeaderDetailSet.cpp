/*
 * Binds the HeaderDetail columns to members and opens the rows of one language, sorted by Sequence
 * and then RaceFromSeq.
 */
#include "election/HeaderDetailSet.h"

#include "election/RecordsetFilters.h"

CHeaderDetailSet::CHeaderDetailSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 7;
    m_nParams = 0;
}

std::string CHeaderDetailSet::GetDefaultSQL() {
    return "HeaderDetail";
}

void CHeaderDetailSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("HeaderID", m_HeaderID);
    fx.Long("Sequence", m_Sequence);
    fx.Long("Type", m_Type);
    fx.Long("RaceFromSeq", m_RaceFromSeq);
    fx.Long("RaceToSeq", m_RaceToSeq);
    fx.Long("LanguageID", m_LanguageID);
    fx.Text("Header", m_Header);
}

void CHeaderDetailSet::OpenForLanguage(std::int32_t language) {
    // Sort and filter have to be in place before Open; there is no -1 test here, so the language
    // condition is added on each call.
    m_strSort = "Sequence, RaceFromSeq";
    AppendFilter("LanguageID = ? ", {IdValue(language)});
    Open();
}
