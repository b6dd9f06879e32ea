#pragma once
// The issues of each ballot and their order on it.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CBallotIssuesSet : public CDaoRecordset {
public:
    explicit CBallotIssuesSet(CDaoDatabase* database);

    std::int32_t m_ElectionID{0};
    std::int32_t m_BallotID{0};
    std::int32_t m_IssueID{0};
    std::int16_t m_Sequence{0};
    std::uint8_t m_RotationIndex{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
