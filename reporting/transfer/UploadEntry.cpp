/*
 * Serializes one results file's entry for the host. The header and the totals are separate calls,
 * so the sender can exchange other messages between them. Each list goes out as a checked count
 * followed by its elements, and nothing here flushes the stream.
 */
#include "reporting/transfer/UploadEntry.h"

#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "reporting/stream/DownloadArchive.h"

void WriteUploadCount(CDownloadArchive& archive, std::size_t count) {
    // 65535 still fits; 65536 would be cast to 0 and the host would misread the elements after it
    // as the next list.
    if (count > 0xFFFF)
        ThrowInternalError();
    archive << static_cast<std::uint16_t>(count);
}

CUploadEntry::CUploadEntry() {
    // The check-in station tallies many terminals' files per election, so its
    // issue and candidate maps are larger.
    const unsigned tallySize = IsCheckInStation() ? kCheckInTallyTableSize : kUploadTripleTableSize;
    ballotsCast.InitHashTable(kUploadTripleTableSize);
    issueTallies.InitHashTable(tallySize);
    candidateVotes.InitHashTable(tallySize);
}

void CUploadEntry::WriteHeader(CDownloadArchive& archive) const {
    archive << ElectionID << VoteCenterKey << VoteCenterId << CounterBatchKey << CounterBatchId << DownloadVersion
            << kind << recordCount << text;
}

void CUploadEntry::WriteTotals(CDownloadArchive& archive) const {
    WriteUploadCount(archive, ballotsCast.GetCount());
    for (const auto& [key, count] : ballotsCast) {
        key.Write(archive);
        archive << count;
    }
    WriteUploadCount(archive, issueTallies.GetCount());
    for (const auto& [key, tally] : issueTallies) {
        key.Write(archive);
        // The order on the wire is not the order of the fields in CIssueTally: overvotes goes
        // before blank.
        archive << tally.timesCounted << tally.overvotes << tally.blank << tally.undervotes;
    }
    WriteUploadCount(archive, candidateVotes.GetCount());
    for (const auto& [key, votes] : candidateVotes) {
        key.Write(archive);
        archive << votes;
    }
    WriteUploadCount(archive, ballots.size());
    for (const CUploadBallot& ballot : ballots) {
        archive << ballot.key << ballot.Level2ID << ballot.BallotID << ballot.serial << ballot.reserved << ballot.flags;
        // The flags have already been sent, so the host can tell whether these two fields follow:
        // flags 1, 2 or 3 bring them, flags 4 does not.
        if (ballot.flags & 3)
            archive << ballot.voterSerial << ballot.voterText;
        archive << ballot.voteBits;
        WriteUploadCount(archive, ballot.writeIns.size());
        for (const CUploadWriteIn& writeIn : ballot.writeIns)
            archive << writeIn.candidateId << writeIn.slot << writeIn.text;
    }
}
