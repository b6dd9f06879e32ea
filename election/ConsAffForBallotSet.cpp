/*
 * Binds the query that joins choices of a ballot with party texts, and narrows it to one ballot
 * and language on opening.
 */
#include "election/ConsAffForBallotSet.h"

#include "election/RecordsetFilters.h"

CConsAffForBallotSet::CConsAffForBallotSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 7;
    m_nParams = 0;
}

std::string CConsAffForBallotSet::GetDefaultSQL() {
    return "[ConsAffForBallot]";
}

void CConsAffForBallotSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[IssueID]", m_IssueID);
    // Read as a single byte, which limits the ids this set can carry to 0 through 255.
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Description]", m_Description);
    fx.LongBinary("[DescriptionAudio]", m_DescriptionAudio);
}

void CConsAffForBallotSet::OpenForBallot(std::int32_t ballot, std::int32_t language) {
    OpenForBallotAndLanguage(*this, ballot, language);
}
