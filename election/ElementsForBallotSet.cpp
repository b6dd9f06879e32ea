/*
 * Reads [ElementsForBallot], the element texts together with the ballot they belong to, narrowed
 * to one ballot and language by OpenForBallot.
 */
#include "election/ElementsForBallotSet.h"

#include "election/RecordsetFilters.h"

CElementsForBallotSet::CElementsForBallotSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // One more than in CElementTextSet, because BallotID is bound as well; keep it equal to the
    // exchange calls.
    m_nFields = 9;
    m_nParams = 0;
}

std::string CElementsForBallotSet::GetDefaultSQL() {
    return "[ElementsForBallot]";
}

void CElementsForBallotSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Byte("[ElementID]", m_ElementID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Text]", m_Text);
    fx.Text("[ByLine]", m_ByLine);
    fx.Binary("[TextAudio]", m_TextAudio, BinaryBufferSize());
    fx.LongBinary("[ByLineAudio]", m_ByLineAudio);
}

void CElementsForBallotSet::OpenForBallot(std::int32_t ballot, std::int32_t language) {
    OpenForBallotAndLanguage(*this, ballot, language);
}
