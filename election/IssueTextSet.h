/*
 * A row holds one issue's title, header, body and footer in one language; only the body has audio
 * here, while CIssuesForBallotSet has audio for all four.
 */
#pragma once
// The issues' texts per language.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CIssueTextSet : public CDaoRecordset {
public:
    explicit CIssueTextSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Title;
    std::string m_Header;
    std::string m_Body;
    std::string m_Footer;
    std::vector<std::uint8_t> m_BodyAudio;

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
