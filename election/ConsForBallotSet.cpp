/*
 * Binds the query that delivers a ballot's choices with their texts and audio, and opens it for
 * one ballot and language through the shared filter helper.
 */
#include "election/ConsForBallotSet.h"

#include "election/RecordsetFilters.h"

CConsForBallotSet::CConsForBallotSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Six key and flag columns, three texts and three audio columns, matching the twelve calls in
    // DoFieldExchange.
    m_nFields = 12;
    m_nParams = 0;
}

std::string CConsForBallotSet::GetDefaultSQL() {
    return "[ConsForBallot]";
}

void CConsForBallotSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Bool("[KeepWithNext]", m_KeepWithNext);
    fx.Long("[Flags]", m_Flags);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Title]", m_Title);
    fx.Text("[Header]", m_Header);
    fx.Text("[Footer]", m_Footer);
    fx.LongBinary("[TitleAudio]", m_TitleAudio);
    fx.LongBinary("[HeaderAudio]", m_HeaderAudio);
    fx.LongBinary("[FooterAudio]", m_FooterAudio);
}

void CConsForBallotSet::OpenForBallot(std::int32_t ballot, std::int32_t language) {
    OpenForBallotAndLanguage(*this, ballot, language);
}
