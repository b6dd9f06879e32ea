#pragma once
// The section headers over ranges of issue sequence numbers.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CHeaderSet : public CDaoRecordset {
public:
    explicit CHeaderSet(CDaoDatabase* database);

    std::int32_t m_HeaderID{0};
    std::int32_t m_Sequence{0};
    std::int32_t m_Type{0};
    std::int32_t m_RaceFromSeq{0};
    std::int32_t m_RaceToSeq{0};
    // Check-in station only:
    std::int32_t m_BgColor{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
