/*
 * Binds the [Header] table to members, with one more column in the check-in station.
 */
#include "election/HeaderSet.h"

#include "election/util/ProgramVariant.h"

CHeaderSet::CHeaderSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Must equal the number of exchanges in DoFieldExchange, which repeats this test: 5, or 6 with
    // BgColor.
    m_nFields = GetProgramVariant() == ProgramVariant::CheckIn ? 6 : 5;
    m_nParams = 0;
}

std::string CHeaderSet::GetDefaultSQL() {
    return "[Header]";
}

void CHeaderSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[HeaderID]", m_HeaderID);
    fx.Long("[Sequence]", m_Sequence);
    fx.Long("[Type]", m_Type);
    fx.Long("[RaceFromSeq]", m_RaceFromSeq);
    fx.Long("[RaceToSeq]", m_RaceToSeq);
    if (GetProgramVariant() == ProgramVariant::CheckIn) {
        fx.Long("[BgColor]", m_BgColor);
    }
}
