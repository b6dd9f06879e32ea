/*
 * Declares a recordset with one row per choice and language, where each text has an audio
 * counterpart.
 */
#pragma once
// The choices' texts per language.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CConsiderationTextSet : public CDaoRecordset {
public:
    explicit CConsiderationTextSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Title;
    std::string m_Header;
    std::string m_Footer;
    // The audio columns arrive as raw bytes, and an empty vector means there is nothing to play.
    std::vector<std::uint8_t> m_TitleAudio;
    std::vector<std::uint8_t> m_HeaderAudio;
    std::vector<std::uint8_t> m_FooterAudio;

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
