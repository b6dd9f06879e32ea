/*
 * Maps the Version table's major and minor numbers to members; it takes no parameters.
 */
#include "election/VersionRecSet.h"

CVersionRecSet::CVersionRecSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 2;
    m_nParams = 0;
}

std::string CVersionRecSet::GetDefaultSQL() {
    return "[Version]";
}

void CVersionRecSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[Major]", m_Major);
    fx.Long("[Minor]", m_Minor);
}
