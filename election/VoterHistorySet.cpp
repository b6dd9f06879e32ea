/*
 * Runs the stored query for one voter's history in one election; both parameters must be set
 * before opening.
 */
#include "election/VoterHistorySet.h"

CVoterHistorySet::CVoterHistorySet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 6;
    m_nParams = 2;
}

std::string CVoterHistorySet::GetDefaultSQL() {
    return "[Get Voter History]";
}

void CVoterHistorySet::DoFieldExchange(CDaoFieldExchange& fx) {
    // The row's columns come first, while the exchange is still in column mode; the parameters
    // follow.
    ExchangeRow(fx);
    fx.SetFieldType(CDaoFieldExchange::param);
    fx.Text("VoterIDParam", m_VoterIDParam);
    fx.Long("ElectionIDParam", m_ElectionIDParam);
}

// Kept apart from the parameters so that a derived class can exchange the same six columns without
// them.
void CVoterHistorySet::ExchangeRow(CDaoFieldExchange& fx) {
    fx.Text("[VoterID]", m_VoterID);
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Long("[BallotID]", m_BallotID);
    fx.Text("[VoteType]", m_VoteType);
    fx.Long("[Register Line]", m_Register_Line);
    fx.Long("[Election Offical ID]", m_Election_Offical_ID);
}
