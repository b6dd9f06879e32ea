/*
 * Binds the [Issue Text] table, four texts and one audio clip by issue and language, to members.
 */
#include "election/IssueTextSet.h"

#include "election/RecordsetFilters.h"

CIssueTextSet::CIssueTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 7;
    m_nParams = 0;
}

std::string CIssueTextSet::GetDefaultSQL() {
    return "[Issue Text]";
}

void CIssueTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    // Exchanged as a 16-bit value to match the member, unlike the 32-bit LanguageID of the header
    // texts.
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Title]", m_Title);
    fx.Text("[Header]", m_Header);
    fx.Text("[Body]", m_Body);
    fx.Text("[Footer]", m_Footer);
    fx.Binary("[BodyAudio]", m_BodyAudio, BinaryBufferSize());
}
