#pragma once
// Ballots cast summed per ballot over the boundaries the level parameters
// match; a level of -1 takes every value.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CSummaryBallotsCastSet : public CDaoRecordset {
public:
    explicit CSummaryBallotsCastSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_SumOfBallotsCast{0};
    // Parameters:
    std::int32_t m_Level1{0};
    std::int32_t m_Level2{0};
    std::int32_t m_Level3{0};

    void OpenForBallot(std::int32_t ballot, std::int32_t level1, std::int32_t level2, std::int32_t level3);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
