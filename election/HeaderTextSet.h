/*
 * A row carries one header's text and audio for one language; HeaderID and LanguageID together
 * tell which.
 */
#pragma once
// The texts of the section headers.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CHeaderTextSet : public CDaoRecordset {
public:
    explicit CHeaderTextSet(CDaoDatabase* database);

    std::int32_t m_HeaderID{0};
    std::int32_t m_LanguageID{0};
    std::string m_Header;
    std::vector<std::uint8_t> m_HeaderAudio;

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
