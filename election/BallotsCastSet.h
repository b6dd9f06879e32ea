/*
 * Declares a plain recordset for one count per row, keyed by a ballot and three level ids.
 */
#pragma once
// Ballots cast per ballot and boundary.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CBallotsCastSet : public CDaoRecordset {
public:
    explicit CBallotsCastSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    // A signed 32-bit count, zero until a row is read.
    std::int32_t m_BallotsCast{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
