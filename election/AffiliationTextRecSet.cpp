/*
 * Binds four columns of [Affiliation Text], a party's description and its audio with a language
 * ID, to the members.
 */
#include "election/AffiliationTextRecSet.h"

#include "election/RecordsetFilters.h"

CAffiliationTextRecSet::CAffiliationTextRecSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Must match the four fields bound in DoFieldExchange.
    m_nFields = 4;
    m_nParams = 0;
}

std::string CAffiliationTextRecSet::GetDefaultSQL() {
    return "[Affiliation Text]";
}

void CAffiliationTextRecSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Text("[Description]", m_Description);
    fx.Long("[LanguageID]", m_LanguageID);
    fx.Binary("[DescriptionAudio]", m_DescriptionAudio, BinaryBufferSize());
}
