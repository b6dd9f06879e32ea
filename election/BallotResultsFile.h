#pragma once
// The results file "election.brs": records 1..n are the cast ballots. Each
// appended ballot gets the next serial number of a sequence that depends only
// on the election's identity and the number of ballots before it.

#include <cstdint>
#include <string>
#include <vector>

#include "election/BallotRecord.h"
#include "election/RedundantRecordFile.h"

class CBallotResultsFile : public CRedundantRecordFile {
public:
    // The program the file is built into. The check-in station validates only
    // headers and the record count, and refuses ballots without level 1 or 2.
    enum class Station { terminal, checkIn };

    CBallotResultsFile(const CElectionHeader& header, const std::string& mainFolder,
                       const std::string& secondaryFolder, Station station = Station::terminal);

    // Opens as every record file does, then seeds the serial numbers: from the
    // election's identity while the file holds no ballot, else from the last
    // ballot of the main copy.
    void Open(int mode, const std::string& baseName = {}) override;
    // With the secondary copy in use, compares every ballot of the two copies (23).
    void Validate() override;

    // Gives the ballot the next serial number and appends it to both copies.
    void AppendBallot(CBallotRecord& ballot);
    void ReadBallot(int n, CBallotRecord& ballot, int copies);
    // Rewrites ballot n in place (only its flags may have changed).
    void WriteBallotAt(int n, CBallotRecord& ballot, int copies);
    // Rewrites ballots recordNumbers[i] from ballots[i] (only their flags may
    // have changed) in one copy at once, written anew whole
    // (CRedundantRecordFile::WriteRecordsAnew).
    void WriteBallotsAnew(const std::vector<int>& recordNumbers, std::vector<CBallotRecord>& ballots, int copies);

    std::int32_t SerialState() const { return m_serial; }
    // (ElectionID + VoteCenterKey + CounterBatchId + DownloadVersion) mod 714025,
    // the sum wrapping as 32-bit signed arithmetic does.
    static std::int32_t SerialSeed(const CElectionHeader& header);
    // (state * 1366 + 150889) mod 714025, wrapping as 32-bit signed arithmetic does.
    static std::int32_t NextSerial(std::int32_t state);

private:
    void CheckLevels(const CBallotRecord& ballot) const;

    Station m_station;
    std::int32_t m_serial = 0;
};
