/*
 * A row brings together what CIssueSet and CIssueTextSet hold separately, so one pass over the set
 * gives a ballot's issues with their texts. OpenForBallot selects the rows by ballot and language.
 * DoFieldExchange then ties the columns to the members.
 */
#pragma once
// The issues of each ballot with their texts, in ballot order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CIssuesForBallotSet : public CDaoRecordset {
public:
    explicit CIssuesForBallotSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_IssueID{0};
    std::int32_t m_Sequence{0};
    std::uint8_t m_RotationIndex{0};
    std::uint8_t m_IssueTypeID{0};
    std::string m_Description;
    // Yes/no columns are exchanged with Bool into 32-bit members.
    std::int32_t m_IsRotatable{0};
    std::uint8_t m_ConsiderationGranularity{0};
    std::uint8_t m_MaxSelections{0};
    std::int32_t m_CanWriteIn{0};
    std::int32_t m_TicketID{0};
    std::uint8_t m_NumMoveOn{0};
    std::int32_t m_KeepWithNext{0};
    std::int32_t m_RotateT2B{0};
    std::int32_t m_GPEntityID{0};
    std::int32_t m_WriteInCandidate{0};
    // 16 bits wide, although OpenForBallot takes the language as a 32-bit value.
    std::int16_t m_LanguageID{0};
    std::string m_Title;
    std::string m_Header;
    std::string m_Body;
    std::string m_Footer;
    std::vector<std::uint8_t> m_TitleAudio;
    std::vector<std::uint8_t> m_HeaderAudio;
    std::vector<std::uint8_t> m_BodyAudio;
    std::vector<std::uint8_t> m_FooterAudio;

    void OpenForBallot(std::int32_t ballot, std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
