/*
 * Declares a recordset whose level members must be set before it opens, as OpenForConsideration
 * does.
 */
#pragma once
// Votes summed per choice over the boundaries the level parameters match.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CSummaryConsVotesSet : public CDaoRecordset {
public:
    explicit CSummaryConsVotesSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    // A byte in the row, though OpenForConsideration takes 32 bits so that -1 can stand for no
    // filter.
    std::uint8_t m_ConsiderationID{0};
    std::int32_t m_SumOfTotal_Votes{0};
    // Parameters:
    std::int32_t m_Level1{0};
    std::int32_t m_Level2{0};
    std::int32_t m_Level3{0};

    void OpenForConsideration(std::int32_t issue, std::int32_t consideration, std::int32_t level1, std::int32_t level2, std::int32_t level3);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
