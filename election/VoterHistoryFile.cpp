/*
 * Names the voter-history file for the redundant record file base and unpacks its records.
 */
#include "election/VoterHistoryFile.h"

CVoterHistoryFile::CVoterHistoryFile(const CElectionHeader& header, const std::string& mainFolder,
                                     const std::string& secondaryFolder)
    : CRedundantRecordFile(header, mainFolder, secondaryFolder) {
    m_baseName = "election.vhs";
}

void CVoterHistoryFile::GetRecord(int n, std::string& voterText, std::int32_t& ballot) {
    CRecordBuffer buffer;
    ReadRecord(n, buffer, mainCopy);
    // The text comes before the ballot number in a record, so the reads must keep this order.
    buffer.ReadString(voterText).ReadInt32(ballot);
}
