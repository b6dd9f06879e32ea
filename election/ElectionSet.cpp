/*
 * Binds the [Election] table to the recordset's members. It takes no parameter and sets no filter,
 * so a caller opens it and moves to the first row, as CElectionInfo does.
 */
#include "election/ElectionSet.h"

#include "election/RecordsetFilters.h"

CElectionSet::CElectionSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Has to match the number of exchange calls in DoFieldExchange, 27 at present; a column added
    // or dropped there changes this count as well.
    m_nFields = 27;
    m_nParams = 0;
}

std::string CElectionSet::GetDefaultSQL() {
    return "[Election]";
}

void CElectionSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Text("[Description]", m_Description);
    fx.Bool("[IsPrimary]", m_IsPrimary);
    fx.Text("[ElectionDate]", m_ElectionDate);
    fx.Long("[NumberOfIssues]", m_NumberOfIssues);
    fx.Long("[NumRegVoters]", m_NumRegVoters);
    fx.Long("[Status]", m_Status);
    fx.Bool("[OpenPrimary]", m_OpenPrimary);
    fx.Bool("[CanCrossover]", m_CanCrossover);
    // The one binary column of this table, and the one call that also passes a buffer size.
    fx.Binary("SignaturePanel", m_SignaturePanel, BinaryBufferSize());
    // Bound as a 16-bit value, unlike the Long ids around it, so the member must stay an int16_t.
    fx.Short("[DefaultLanguageID]", m_DefaultLanguageID);
    fx.Long("[Level1Default]", m_Level1Default);
    fx.Long("[Level2Default]", m_Level2Default);
    fx.Long("[Level3Default]", m_Level3Default);
    fx.Text("[RepPhoneNumber]", m_RepPhoneNumber);
    fx.Text("[ServerIP]", m_ServerIP);
    fx.Long("[PPPHint]", m_PPPHint);
    fx.Text("[PPPUser]", m_PPPUser);
    fx.Text("[PPPPassword]", m_PPPPassword);
    fx.Long("[VoteCenterKey]", m_VoteCenterKey);
    fx.Long("[VoteCenterId]", m_VoteCenterId);
    fx.Text("[VoteCenterLabel]", m_VoteCenterLabel);
    fx.Long("[DownloadVersion]", m_DownloadVersion);
    fx.Long("[DownloadCopy]", m_DownloadCopy);
    fx.Long("[CounterBatchKey]", m_CounterBatchKey);
    fx.Long("[CounterBatchId]", m_CounterBatchId);
    fx.Long("[ScaleFactor]", m_ScaleFactor);
}
