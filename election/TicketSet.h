/*
 * Declares a recordset of ticket ids and descriptions, whose members receive the columns through
 * DoFieldExchange.
 */
#pragma once
// The tickets.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CTicketSet : public CDaoRecordset {
public:
    explicit CTicketSet(CDaoDatabase* database);

    std::int32_t m_TicketID{0};
    std::string m_Description;

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
