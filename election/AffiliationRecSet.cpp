/*
 * Binds the columns of [Affiliations] to the members, with one more column in the check-in
 * station.
 */
#include "election/AffiliationRecSet.h"

#include "election/util/ProgramVariant.h"

CAffiliationRecSet::CAffiliationRecSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Must equal the number of fields DoFieldExchange binds: five, plus [Color] for the check-in
    // station.
    m_nFields = GetProgramVariant() == ProgramVariant::CheckIn ? 6 : 5;
    m_nParams = 0;
}

std::string CAffiliationRecSet::GetDefaultSQL() {
    return "[Affiliations]";
}

void CAffiliationRecSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Text("[Description]", m_Description);
    fx.Long("[BoundaryID]", m_BoundaryID);
    fx.Text("[GPRegistrarID]", m_GPRegistrarID);
    fx.Long("[Sequence]", m_Sequence);
    if (GetProgramVariant() == ProgramVariant::CheckIn) {
        fx.Long("[Color]", m_Color);
    }
}
