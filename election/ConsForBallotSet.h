#pragma once
// The choices of each ballot's issues: issues in ballot order, choices by
// ascending ConsiderationID within an issue.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CConsForBallotSet : public CDaoRecordset {
public:
    explicit CConsForBallotSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    std::int32_t m_KeepWithNext{0};
    std::int32_t m_Flags{0};
    std::int16_t m_LanguageID{0};
    std::string m_Title;
    std::string m_Header;
    std::string m_Footer;
    std::vector<std::uint8_t> m_TitleAudio;
    std::vector<std::uint8_t> m_HeaderAudio;
    std::vector<std::uint8_t> m_FooterAudio;

    void OpenForBallot(std::int32_t ballot, std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
