/*
 * Supplies the do-nothing Serialize for classes without data to archive.
 */
#include "platform/Object.h"

void CObject::Serialize(CArchive&) {}
