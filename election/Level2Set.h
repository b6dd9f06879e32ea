/*
 * Level2ID is read together with Level1ID, which is why OpenForLevel takes both; DoFieldExchange
 * ties the columns to the members.
 */
#pragma once
// The precincts, one row per (Level1ID, Level2ID).

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CLevel2Set : public CDaoRecordset {
public:
    explicit CLevel2Set(CDaoDatabase* database);

    std::int32_t m_Level1ID{0};
    std::string m_Name;
    std::int32_t m_Level2ID{0};
    std::int32_t m_Registered_Voters{0};
    std::string m_RegistrarID;
    std::int32_t m_Sequence{0};

    void OpenForLevel(std::int32_t level1, std::int32_t level2);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
