/*
 * Binds seven columns of [Ballot] to members. A column added to or taken from DoFieldExchange
 * needs the same change in m_nFields; m_nParams is 0 because no parameters are exchanged.
 */
#include "election/BallotSet.h"

CBallotSet::CBallotSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 7;
    m_nParams = 0;
}

std::string CBallotSet::GetDefaultSQL() {
    return "[Ballot]";
}

void CBallotSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Long("[BallotID]", m_BallotID);
    fx.Text("[Description]", m_Description);
    fx.DateTime("[CreatedOn]", m_CreatedOn);
    fx.Text("[CreatedBy]", m_CreatedBy);
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Long("[StyleID]", m_StyleID);
}
