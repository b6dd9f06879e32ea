/*
 * Binds the ballot text table to member fields and opens it for one ballot and language through
 * the filter helper that the per-ballot choice sets also use.
 */
#include "election/BallotTextSet.h"

#include "election/RecordsetFilters.h"

CBallotTextSet::CBallotTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Equals the number of field calls in DoFieldExchange, so a column added there must be counted
    // here too.
    m_nFields = 7;
    m_nParams = 0;
}

std::string CBallotTextSet::GetDefaultSQL() {
    return "[Ballot Text]";
}

void CBallotTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Long("[BallotID]", m_BallotID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Header]", m_Header);
    fx.Text("[Footer]", m_Footer);
    fx.LongBinary("[HeaderAudio]", m_HeaderAudio);
    fx.LongBinary("[FooterAudio]", m_FooterAudio);
}

void CBallotTextSet::OpenForBallot(std::int32_t ballot, std::int32_t language) {
    OpenForBallotAndLanguage(*this, ballot, language);
}
