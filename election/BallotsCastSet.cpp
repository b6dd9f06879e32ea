/*
 * Binds the table of cast ballot counts to member fields, with no filter or open method of its
 * own.
 */
#include "election/BallotsCastSet.h"

CBallotsCastSet::CBallotsCastSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Must stay equal to the field calls in DoFieldExchange.
    m_nFields = 5;
    m_nParams = 0;
}

std::string CBallotsCastSet::GetDefaultSQL() {
    return "[Ballots Cast]";
}

void CBallotsCastSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Long("[BallotsCast]", m_BallotsCast);
}
