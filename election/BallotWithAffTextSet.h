#pragma once
// Each ballot boundary with its party's text per language, parties in their order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CBallotWithAffTextSet : public CDaoRecordset {
public:
    explicit CBallotWithAffTextSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    std::int32_t m_GPEntityID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Description;
    std::vector<std::uint8_t> m_DescriptionAudio;

    void OpenFiltered(std::int32_t ballot, std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t party, std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
