/*
 * Turns the election header into a record payload and back, and compares two headers. Encode and
 * Decode must take the same fields in the same order, because the payload carries no field names
 * to tell them apart.
 */
#include "election/ElectionHeader.h"

#include "election/util/APPException.h"

void CElectionHeader::Encode(CByteArray& array) const {
    AppendInt32(array, magic);
    AppendInt32(array, version);
    AppendString(array, systemCode);
    AppendInt32(array, ElectionID);
    AppendInt32(array, CounterBatchKey);
    AppendInt32(array, VoteCenterKey);
    AppendInt32(array, CounterBatchId);
    AppendString(array, Description);
    AppendString(array, VoteCenterLabel);
    AppendInt32(array, spare);
    AppendInt32(array, recordCount);
    AppendInt32(array, DownloadVersion);
    AppendInt32(array, pollStatus);
}

void CElectionHeader::Decode(CRecordBuffer& buffer) {
    buffer.ReadInt32(magic);
    // Checked before anything else is read, so a foreign record is refused at its first value; by
    // then magic is already overwritten, while the later fields keep what they held.
    if (magic != kMagic)
        throw CAPPException("Unrecognized BRS");
    buffer.ReadInt32(version);
    if (version != kVersion)
        throw CAPPException("Wrong BRS version");
    buffer.ReadString(systemCode)
        .ReadInt32(ElectionID)
        .ReadInt32(CounterBatchKey)
        .ReadInt32(VoteCenterKey)
        .ReadInt32(CounterBatchId)
        .ReadString(Description)
        .ReadString(VoteCenterLabel)
        .ReadInt32(spare)
        .ReadInt32(recordCount)
        .ReadInt32(DownloadVersion)
        .ReadInt32(pollStatus);
}

bool CElectionHeader::IsSameElection(const CElectionHeader& other) const {
    // Two headers differing only in CounterBatchId, say 4 and 5, still match.
    return magic == other.magic && version == other.version && systemCode == other.systemCode &&
           ElectionID == other.ElectionID && Description == other.Description &&
           VoteCenterKey == other.VoteCenterKey && VoteCenterLabel == other.VoteCenterLabel &&
           DownloadVersion == other.DownloadVersion;
}
