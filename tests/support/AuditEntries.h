#pragma once
// The texts of an election folder's audit log, read on their own: every
// entry in order, its time cut off.

#include <string>
#include <vector>

class CElectionHeader;

namespace testsupport {

std::vector<std::string> AuditEntryTexts(const CElectionHeader& header, const std::string& electionFolder);

}  // namespace testsupport
