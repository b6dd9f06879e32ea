/*
 * Maps the Ticket table's two columns to members; there are no parameters, so nothing need be set
 * before opening.
 */
#include "election/TicketSet.h"

CTicketSet::CTicketSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 2;
    m_nParams = 0;
}

std::string CTicketSet::GetDefaultSQL() {
    return "[Ticket]";
}

void CTicketSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[TicketID]", m_TicketID);
    fx.Text("[Description]", m_Description);
}
