/*
 * A row combines a header's issue range with its text in one language; OpenForLanguage selects the
 * rows and DoFieldExchange ties the columns to the members.
 */
#pragma once
// The section headers with their text per language.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CHeaderDetailSet : public CDaoRecordset {
public:
    explicit CHeaderDetailSet(CDaoDatabase* database);

    std::int32_t m_HeaderID{0};
    std::int32_t m_Sequence{0};
    std::int32_t m_Type{0};
    std::int32_t m_RaceFromSeq{0};
    std::int32_t m_RaceToSeq{0};
    std::int32_t m_LanguageID{0};
    std::string m_Header;

    void OpenForLanguage(std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
