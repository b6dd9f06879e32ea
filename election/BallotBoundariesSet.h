/*
 * Declares a recordset whose rows tie three level ids and a party to a ballot id. Callers pick one
 * of the two OpenFor methods, then read the members for the current row.
 */
#pragma once
// Which ballot a voter with these levels and party gets.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CBallotBoundariesSet : public CDaoRecordset {
public:
    explicit CBallotBoundariesSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    std::int32_t m_GPEntityID{0};

    void OpenForBallot(std::int32_t ballot);
    void OpenForBoundary(std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t party);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
