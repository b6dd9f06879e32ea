/*
 * Keeps ballots as encoded records in two copies and chains their serial numbers. Open must come
 * before AppendBallot, because it sets the m_serial from which the next number is derived. Writing
 * goes through CheckLevels and Encode to the base class, and reading comes back through Decode.
 * How far Validate goes depends on the station.
 */
#include "election/BallotResultsFile.h"

#include <utility>

#include "election/util/APPException.h"

namespace {

constexpr std::int32_t kSerialModulus = 714025;

// The sum is formed unsigned, where wrapping is defined, then read as signed. C++ remainders take
// the sign of the dividend, so a negative one is lifted into 0 to 714024: all 32 bits set reads as
// -1 and gives 714024.
std::int32_t PositiveRemainder(std::uint32_t wrapped) {
    std::int32_t remainder = static_cast<std::int32_t>(wrapped) % kSerialModulus;
    return remainder < 0 ? remainder + kSerialModulus : remainder;
}

}  // namespace

CBallotResultsFile::CBallotResultsFile(const CElectionHeader& header, const std::string& mainFolder,
                                       const std::string& secondaryFolder, Station station)
    : CRedundantRecordFile(header, mainFolder, secondaryFolder), m_station(station) {
    m_baseName = "election.brs";
}

std::int32_t CBallotResultsFile::SerialSeed(const CElectionHeader& header) {
    return PositiveRemainder(static_cast<std::uint32_t>(header.ElectionID) +
                             static_cast<std::uint32_t>(header.VoteCenterKey) +
                             static_cast<std::uint32_t>(header.CounterBatchId) +
                             static_cast<std::uint32_t>(header.DownloadVersion));
}

// From state 0 the sequence runs 150889, then 626063. A state from 0 to 714024 keeps the product
// and sum below 2^31, so wrapping matters only for a state outside that range.
std::int32_t CBallotResultsFile::NextSerial(std::int32_t state) {
    return PositiveRemainder(static_cast<std::uint32_t>(state) * 1366u + 150889u);
}

void CBallotResultsFile::Open(int mode, const std::string& baseName) {
    CRedundantRecordFile::Open(mode, baseName);
    // Other modes leave m_serial as it was.
    if (mode != modeCreateFile && mode != modeOpenExisting)
        return;
    if (m_header.recordCount == 0) {
        m_serial = SerialSeed(m_header);
    } else {
        CBallotRecord last;
        // Records count from 1, so recordCount is the number of the last ballot. Its stored serial
        // is the state to continue from, without replaying the sequence.
        ReadBallot(m_header.recordCount, last, mainCopy);
        m_serial = last.serial;
    }
}

void CBallotResultsFile::Validate() {
    if (m_station == Station::checkIn) {
        CRedundantRecordFile::Validate();
        return;
    }
    BeginAccess(bothCopies, CFile::modeRead);
    try {
        CheckHeaders(bothCopies);
        if (SecondaryInUse()) {
            for (std::int32_t n = 1; n <= m_header.recordCount; ++n) {
                CBallotRecord main, secondary;
                ReadBallot(n, main, mainCopy);
                ReadBallot(n, secondary, secondaryCopy);
                if (!(main == secondary))
                    RaiseError(errRecordMismatch);
            }
        }
    } catch (...) {
        // A failure while closing is swallowed here, so that the error that stopped the check is
        // the one rethrown.
        try {
            EndAccess(bothCopies);
        } catch (...) {
        }
        throw;
    }
    // Outside the try block, so an error from closing reaches the caller and does not lead to a
    // second EndAccess.
    EndAccess(bothCopies);
}

void CBallotResultsFile::CheckLevels(const CBallotRecord& ballot) const {
    if (m_station == Station::checkIn && (ballot.Level1ID == -1 || ballot.Level2ID == -1))
        ThrowInternalError();
}

// The level check precedes the serial step, so a refused ballot uses up no number. The serial must
// be set before Encode, which writes it as the first field.
void CBallotResultsFile::AppendBallot(CBallotRecord& ballot) {
    CheckLevels(ballot);
    m_serial = NextSerial(m_serial);
    ballot.serial = m_serial;
    CByteArray payload;
    ballot.Encode(payload);
    AppendRecord(payload);
}

void CBallotResultsFile::ReadBallot(int n, CBallotRecord& ballot, int copies) {
    CRecordBuffer buffer;
    ReadRecord(n, buffer, copies);
    ballot.Decode(buffer);
}

// Keeps the serial the ballot already has; a new one would break the chain that Open resumes.
void CBallotResultsFile::WriteBallotAt(int n, CBallotRecord& ballot, int copies) {
    CheckLevels(ballot);
    ballot.ResetCursors();
    CByteArray payload;
    ballot.Encode(payload);
    WriteRecordAt(n, payload, copies);
}

void CBallotResultsFile::WriteBallotsAnew(const std::vector<int>& recordNumbers, std::vector<CBallotRecord>& ballots,
                                          int copies) {
    if (recordNumbers.size() != ballots.size())
        ThrowInternalError();
    // Every ballot is checked and encoded before the one write call, so a refused ballot stops the
    // work with the file untouched.
    std::vector<std::pair<int, CByteArray>> records;
    for (std::size_t i = 0; i < ballots.size(); ++i) {
        CheckLevels(ballots[i]);
        ballots[i].ResetCursors();
        CByteArray payload;
        ballots[i].Encode(payload);
        records.emplace_back(recordNumbers[i], std::move(payload));
    }
    WriteRecordsAnew(records, copies);
}
