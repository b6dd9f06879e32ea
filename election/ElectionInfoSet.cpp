/*
 * Binds the [ElectionInfo] parameter query to the recordset's members, column by column, with the
 * language as its one parameter.
 */
#include "election/ElectionInfoSet.h"

CElectionInfoSet::CElectionInfoSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Must equal the number of columns exchanged below, twenty, with the parameter counted apart
    // in m_nParams; adding a column means raising this too.
    m_nFields = 20;
    m_nParams = 1;
}

std::string CElectionInfoSet::GetDefaultSQL() {
    return "[ElectionInfo]";
}

void CElectionInfoSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Text("[Description]", m_Description);
    fx.Bool("[IsPrimary]", m_IsPrimary);
    fx.Text("[ElectionDate]", m_ElectionDate);
    fx.Long("[NumberOfIssues]", m_NumberOfIssues);
    fx.Long("[NumRegVoters]", m_NumRegVoters);
    fx.Long("[Status]", m_Status);
    fx.Bool("[OpenPrimary]", m_OpenPrimary);
    fx.Text("[Level1Name]", m_Level1Name);
    fx.Text("[Level2Name]", m_Level2Name);
    fx.Text("[Level3Name]", m_Level3Name);
    fx.Bool("[CanCrossover]", m_CanCrossover);
    fx.Long("[Level1Default]", m_Level1Default);
    fx.Long("[Level2Default]", m_Level2Default);
    fx.Long("[Level3Default]", m_Level3Default);
    fx.Text("[RepPhoneNumber]", m_RepPhoneNumber);
    fx.Text("[ServerIP]", m_ServerIP);
    fx.Long("[PPPHint]", m_PPPHint);
    fx.Text("[PPPUser]", m_PPPUser);
    fx.Text("[PPPPassword]", m_PPPPassword);
    // From here on the exchange binds parameters instead of columns, so a new column has to go
    // above this line.
    fx.SetFieldType(CDaoFieldExchange::param);
    fx.Short("LangParam", m_LangParam);
}
