/*
 * Declares the recordset whose members hold one row of [Affiliations]; in programs other than the
 * check-in station m_Color is not exchanged and keeps its initial 0.
 */
#pragma once
// The parties (voter groups).

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CAffiliationRecSet : public CDaoRecordset {
public:
    explicit CAffiliationRecSet(CDaoDatabase* database);

    std::int32_t m_GPEntityID{0};
    std::string m_Description;
    std::int32_t m_BoundaryID{0};
    std::string m_GPRegistrarID;
    std::int32_t m_Sequence{0};
    // Check-in station only:
    std::int32_t m_Color{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
