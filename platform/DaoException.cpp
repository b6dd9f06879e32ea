/*
 * Raises the layer's own faults, leaving the source at "DAO".
 */
#include "platform/DaoException.h"

void ThrowDaoException(long code, const std::string& description) {
    throw CDaoException(code, description);
}
