/*
 * Turns audit entries into one-string records and back. AddEntry takes the clock once, formats the
 * line and appends it through the base class; GetEntry reads a record and unpacks the same single
 * string.
 */
#include "election/AuditFile.h"

CAuditFile::CAuditFile(const CElectionHeader& header, const std::string& mainFolder,
                       const std::string& secondaryFolder)
    : CRedundantRecordFile(header, mainFolder, secondaryFolder) {
    m_baseName = "election.adt";
}

std::string CAuditFile::FormatEntry(const std::tm& localTime, const std::string& text) {
    // The two-digit fields and separators come to 17 characters plus the terminating null, within
    // the 64 bytes.
    char time[64];
    std::strftime(time, sizeof(time), "%m/%d/%y %H:%M.%S", &localTime);
    // The text is data, never a format.
    return std::string(time) + " - " + text;
}

void CAuditFile::AddEntry(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CByteArray payload;
    AppendString(payload, FormatEntry(local, text));
    AppendRecord(payload);
}

void CAuditFile::GetEntry(int n, std::string& entry, int copies) {
    CRecordBuffer buffer;
    ReadRecord(n, buffer, copies);
    buffer.ReadString(entry);
}
