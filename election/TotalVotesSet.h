/*
 * Declares a recordset of stored vote counts; the level ids here are columns of the row, not
 * parameters that select rows.
 */
#pragma once
// Votes per choice and boundary.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CTotalVotesSet : public CDaoRecordset {
public:
    explicit CTotalVotesSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    std::int32_t m_Total_Votes{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
