/*
 * Binds the table linking choices to parties; it holds ids only, with no texts or language.
 */
#include "election/ConsiderationAffsSet.h"

CConsiderationAffsSet::CConsiderationAffsSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Has to match the three calls in DoFieldExchange.
    m_nFields = 3;
    m_nParams = 0;
}

std::string CConsiderationAffsSet::GetDefaultSQL() {
    return "[Consideration Affs]";
}

void CConsiderationAffsSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Long("[GPEntityID]", m_GPEntityID);
}
