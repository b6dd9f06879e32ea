/*
 * Binds the five columns of [Ballot Issues]. The field count must match the exchange calls, and
 * each call the width of its member: 32, 16 or 8 bits.
 */
#include "election/BallotIssuesSet.h"

CBallotIssuesSet::CBallotIssuesSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 5;
    m_nParams = 0;
}

std::string CBallotIssuesSet::GetDefaultSQL() {
    return "[Ballot Issues]";
}

void CBallotIssuesSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[IssueID]", m_IssueID);
    fx.Short("[Sequence]", m_Sequence);
    fx.Byte("[RotationIndex]", m_RotationIndex);
}
