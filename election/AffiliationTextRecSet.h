/*
 * Holds the current row of a recordset: an entity id, a language id, a text and its audio bytes,
 * exchanged with the columns through DoFieldExchange.
 */
#pragma once
// The parties' texts per language.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CAffiliationTextRecSet : public CDaoRecordset {
public:
    explicit CAffiliationTextRecSet(CDaoDatabase* database);

    std::int32_t m_GPEntityID{0};
    std::string m_Description;
    std::int32_t m_LanguageID{0};
    std::vector<std::uint8_t> m_DescriptionAudio;

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
