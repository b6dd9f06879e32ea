/*
 * Binds the [Languages] table to members and opens it for one language or without a condition.
 */
#include "election/LanguagesSet.h"

#include "election/RecordsetFilters.h"

CLanguagesSet::CLanguagesSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 3;
    m_nParams = 0;
}

std::string CLanguagesSet::GetDefaultSQL() {
    return "[Languages]";
}

void CLanguagesSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Text("[Description]", m_Description);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Long("[LocaleID]", m_LocaleID);
}

void CLanguagesSet::OpenForLanguage(std::int32_t language) {
    // -1 skips the condition; another value, such as 2, gives LanguageID = 2.
    if (language != -1)
        AppendFilter("LanguageID = ?", {IdValue(language)});
    Open();
}
