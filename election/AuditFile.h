#pragma once
// The election's audit log "election.adt": one line per record,
// "<time> - <text>" with the local time formatted "%m/%d/%y %H:%M.%S".

#include <ctime>
#include <string>

#include "election/RedundantRecordFile.h"

class CAuditFile : public CRedundantRecordFile {
public:
    CAuditFile(const CElectionHeader& header, const std::string& mainFolder, const std::string& secondaryFolder);

    // Appends "<now> - <text>" to both copies.
    void AddEntry(const std::string& text);
    // Reads entry n (record n) of the chosen copy.
    void GetEntry(int n, std::string& entry, int copies);

    // The line an entry made at the given local time holds.
    static std::string FormatEntry(const std::tm& localTime, const std::string& text);
};
