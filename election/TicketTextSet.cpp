/*
 * Maps the Ticket Text table, which holds a ticket's texts and their audio along with a language
 * id, to members.
 */
#include "election/TicketTextSet.h"

CTicketTextSet::CTicketTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Must equal the number of exchange calls below: two ids, four texts and three audio columns.
    m_nFields = 9;
    m_nParams = 0;
}

std::string CTicketTextSet::GetDefaultSQL() {
    return "[Ticket Text]";
}

void CTicketTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[TicketID]", m_TicketID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Description]", m_Description);
    fx.Text("[Title]", m_Title);
    fx.Text("[Header]", m_Header);
    fx.Text("[Footer]", m_Footer);
    fx.LongBinary("[TitleAudio]", m_TitleAudio);
    fx.LongBinary("[HeaderAudio]", m_HeaderAudio);
    fx.LongBinary("[FooterAudio]", m_FooterAudio);
}
