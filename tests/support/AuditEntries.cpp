/*
 * Opens the existing audit file by itself and collects its entries from the main copy.
 */
#include "AuditEntries.h"

#include "election/AuditFile.h"
#include "election/ElectionHeader.h"

namespace testsupport {

std::vector<std::string> AuditEntryTexts(const CElectionHeader& header, const std::string& electionFolder) {
    CAuditFile file(header, electionFolder, "");
    file.Open(CRedundantRecordFile::modeOpenExisting);
    std::vector<std::string> texts;
    // Record numbers start at 1, so the last one equals the count.
    for (int n = 1; n <= file.GetHeader().recordCount; ++n) {
        std::string entry;
        file.GetEntry(n, entry, CRedundantRecordFile::mainCopy);
        // Only the first dash is a cut, so "t - A - B" keeps "A - B".
        const std::size_t dash = entry.find(" - ");
        texts.push_back(dash == std::string::npos ? entry : entry.substr(dash + 3));
    }
    return texts;
}

}  // namespace testsupport
