/*
 * A row describes one issue and its voting rules; one of the OpenFor methods selects rows, and
 * DoFieldExchange connects the columns with the members.
 */
#pragma once
// The races and questions.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CIssueSet : public CDaoRecordset {
public:
    explicit CIssueSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::uint8_t m_IssueTypeID{0};
    std::string m_Description;
    std::int32_t m_IsRotatable{0};
    std::uint8_t m_ConsiderationGranularity{0};
    // 32 bits wide here, while CIssuesForBallotSet exchanges its column of this name as a byte.
    std::int32_t m_MaxSelections{0};
    std::int32_t m_CanWriteIn{0};
    std::int32_t m_WriteInCandidate{0};
    std::int32_t m_TicketID{0};
    std::int32_t m_Sequence{0};
    std::uint8_t m_NumMoveOn{0};
    std::int32_t m_KeepWithNext{0};
    std::int32_t m_RotateT2B{0};
    std::int32_t m_GPEntityID{0};
    std::string m_RegistrarID;
    // Check-in station only:
    std::int32_t m_RaceBg{0};
    // Exchanged, like m_RaceBg, only in the check-in station; elsewhere no column fills it.
    std::int32_t m_CandBg{0};

    // Pass -1 to open without an issue condition.
    void OpenForIssue(std::int32_t issue);
    void OpenForBoundary(std::int32_t level1, std::int32_t level2, std::int32_t level3);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
