/*
 * A row gives a boundary's name, voter count and position; OpenForLevel1 takes one id, or -1 for
 * no condition.
 */
#pragma once
// The level-1 boundaries.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CLevel1Set : public CDaoRecordset {
public:
    explicit CLevel1Set(CDaoDatabase* database);

    std::int32_t m_Level1ID{0};
    std::string m_Name;
    std::int32_t m_Registered_Voters{0};
    std::string m_RegistrarID;
    std::int32_t m_Sequence{0};

    void OpenForLevel1(std::int32_t level1);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
