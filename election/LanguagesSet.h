/*
 * A row links a language's id to its description and locale id; OpenForLanguage takes -1 for no
 * language condition.
 */
#pragma once
// The languages of the election.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CLanguagesSet : public CDaoRecordset {
public:
    explicit CLanguagesSet(CDaoDatabase* database);

    std::string m_Description;
    std::int16_t m_LanguageID{0};
    std::int32_t m_LocaleID{0};

    void OpenForLanguage(std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
