#pragma once
// The voter-history file "election.vhs": records of a voter text and a ballot
// number. The terminal creates it empty at each opening of an election.

#include <cstdint>
#include <string>

#include "election/RedundantRecordFile.h"

class CVoterHistoryFile : public CRedundantRecordFile {
public:
    CVoterHistoryFile(const CElectionHeader& header, const std::string& mainFolder,
                      const std::string& secondaryFolder);

    // Reads record n of the main copy.
    void GetRecord(int n, std::string& voterText, std::int32_t& ballot);
};
