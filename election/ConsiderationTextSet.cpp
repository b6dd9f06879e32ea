/*
 * Binds the table of choice texts and their audio, leaving any selection by issue or language to
 * the caller.
 */
#include "election/ConsiderationTextSet.h"

CConsiderationTextSet::CConsiderationTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Three ids, three texts and three audio columns, as exchanged below; keep both in step.
    m_nFields = 9;
    m_nParams = 0;
}

std::string CConsiderationTextSet::GetDefaultSQL() {
    return "[Consideration Text]";
}

void CConsiderationTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[ConsiderationID]", m_ConsiderationID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Title]", m_Title);
    fx.Text("[Header]", m_Header);
    fx.Text("[Footer]", m_Footer);
    fx.LongBinary("[TitleAudio]", m_TitleAudio);
    fx.LongBinary("[HeaderAudio]", m_HeaderAudio);
    fx.LongBinary("[FooterAudio]", m_FooterAudio);
}
