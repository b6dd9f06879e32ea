#include "reporting/transfer/UploadResults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "election/BallotResultsFile.h"
#include "election/DownloadData.h"
#include "election/ResultsAccumulator.h"
#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "platform/File.h"

namespace {

// A folder of its own under the system's temporary folder, removed with what
// it holds when the object goes.
class PrivateTempFolder {
public:
    PrivateTempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/marvessa-dld-XXXXXX";
        if (!mkdtemp(pattern.data()))
            ThrowInternalError();
        m_path = pattern;
    }
    ~PrivateTempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

using WriteIn = CUploadResults::WriteIn;

void CollectWriteIns(CBallotRecord& ballot, std::size_t issueCount, std::vector<WriteIn>& writeIns) {
    writeIns.clear();
    std::string text;
    std::int32_t issueIndex = 0;
    std::uint8_t slot = 0, line = 0;
    int lastLine = -1;
    while (ballot.NextWriteIn(text, issueIndex, slot, line)) {
        if (issueIndex < 0 || static_cast<std::size_t>(issueIndex) >= issueCount)
            ThrowInternalError();
        const bool sameWriteIn = !writeIns.empty() && issueIndex == writeIns.back().issueIndex &&
                                 slot == writeIns.back().slot && line > lastLine;
        if (sameWriteIn) {
            if (!text.empty())
                writeIns.back().text += writeIns.back().text.empty() ? text : " " + text;
        } else {
            writeIns.push_back({issueIndex, slot, text});
        }
        lastLine = line;
    }
}

void SetBit(std::vector<std::uint8_t>& bits, std::size_t position) {
    if (position / 8 >= bits.size())
        bits.resize(position / 8 + 1, 0);
    bits[position / 8] |= static_cast<std::uint8_t>(1u << (position % 8));
}

}  // namespace

void ReadDownloadFileOnly(const std::string& path, CDownloadData& data) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        char text[1100];
        std::snprintf(text, sizeof text, "File %s not found", path.c_str());
        throw CAPPException(text);
    }
    PrivateTempFolder scratch;
    data.SetReportScriptPath(scratch.path() + "/tabscript.tso");
    data.ReadFile(path);
}

CUploadResults::CUploadResults() = default;

void CUploadResults::LoadMaps(CDaoDatabase& database) {
    LoadBallotIssuesMap(m_ballotIssues, database);
    LoadIssueInfoMap(m_issueInfo, database);
    Index();
}

void CUploadResults::SetMaps(const CBallotIssuesMap& ballotIssues, const CIssueInfoMap& issueInfo) {
    m_ballotIssues = ballotIssues;
    m_issueInfo = issueInfo;
    Index();
}

void CUploadResults::Index() {
    m_ballotIndex.clear();
    m_issueIndex.clear();
    for (const auto& [id, ballot] : m_ballotIssues)
        m_ballotIndex[id.GetValue()] = &ballot;
    for (const auto& [id, info] : m_issueInfo)
        m_issueIndex[id.GetValue()] = &info;
}

void CUploadResults::ReadDownloadKey(const std::string& electionFolder) {
    CDownloadData data;
    ReadDownloadFileOnly(electionFolder + "election.dld", data);
    m_downloadKey = data.FirstEntries.empty() ? CId() : CId(data.FirstEntries.front().ID);
}

void CUploadResults::AccumulateFile(const CElectionHeader& header, const std::string& folder, const std::string& name,
                                    std::int32_t voteCenterId, const Status& status, const Aborted& aborted) {
    CBallotResultsFile file(header, folder, "",
                            IsCheckInStation() ? CBallotResultsFile::Station::checkIn
                                               : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);

    const CElectionHeader& stored = file.GetHeader();
    m_entries.emplace_back();
    CUploadEntry& entry = m_entries.back();
    entry.ElectionID = stored.ElectionID;
    entry.VoteCenterKey = stored.VoteCenterKey;
    entry.VoteCenterId = voteCenterId;
    entry.CounterBatchKey = stored.CounterBatchKey;
    entry.CounterBatchId = stored.CounterBatchId;
    entry.DownloadVersion = stored.DownloadVersion;
    entry.recordCount = stored.recordCount;
    const int count = stored.recordCount;
    if (count > 0)
        entry.ballots.reserve(static_cast<std::size_t>(count));

    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
    int read = 0;
    try {
        CBallotRecord ballot;
        for (int n = 1; n <= count; ++n) {
            if (aborted && aborted())
                break;
            if ((n - 1) % 100 == 0 && status) {
                char text[32];
                std::snprintf(text, sizeof text, "Record %d", n - 1);
                status(2, text);
            }
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
            AccumulateBallot(ballot, entry);
            read = n;
        }
    } catch (...) {
        // The entry carries what was read and claims nothing more.
        entry.recordCount = read;
        try {
            file.EndAccess(CRedundantRecordFile::mainCopy);
        } catch (...) {
            // Reading is what failed; that is the error to report.
        }
        throw;
    }
    entry.recordCount = read;
    file.EndAccess(CRedundantRecordFile::mainCopy);
}

void CUploadResults::AccumulateBallot(CBallotRecord& ballot, CUploadEntry& entry) {
    const auto found = m_ballotIndex.find(ballot.BallotID);
    if (found == m_ballotIndex.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "Ballot %d does not exist", ballot.BallotID);
        throw CAPPException(text);
    }
    const CBallotIssueArray& issues = found->second->Issues;
    const std::size_t issueCount = static_cast<std::size_t>(issues.GetSize());
    const bool counted = (ballot.flags & CBallotRecord::kNotCounted) == 0;
    const CIdPair where(m_downloadKey, CId(ballot.Level2ID));

    // The whole ballot is read before anything is counted, so a ballot that
    // does not fit its issues adds nothing at all.
    ballot.ResetCursors();
    static const CIssueInfo kNoInfo;
    Scratch& scratch = m_scratch;
    scratch.infos.resize(issueCount);
    scratch.regionStart.resize(issueCount);
    scratch.marks.assign(issueCount, 0);
    scratch.marked.clear();
    std::size_t totalPositions = 0;
    for (std::size_t i = 0; i < issueCount; ++i) {
        const auto info = m_issueIndex.find(issues[i].IssueID);
        scratch.infos[i] = info == m_issueIndex.end() ? &kNoInfo : info->second;
        scratch.regionStart[i] = totalPositions;
        totalPositions += static_cast<std::size_t>(scratch.infos[i]->Candidates.GetSize());
        if (scratch.infos[i]->WriteInCandidate != -1 && scratch.infos[i]->MaxSelections > 0)
            totalPositions += static_cast<std::size_t>(scratch.infos[i]->MaxSelections);
    }

    CUploadBallot upload;
    upload.key = m_downloadKey.GetValue();
    upload.Level2ID = ballot.Level2ID;
    upload.BallotID = ballot.BallotID;
    upload.serial = ballot.serial;
    upload.reserved = static_cast<std::uint16_t>(ballot.reserved);
    upload.flags = static_cast<std::uint16_t>(ballot.flags);
    upload.voterSerial = ballot.voterSerial;
    upload.voterText = ballot.challengedVoterText;
    upload.voteBits.assign(totalPositions == 0 ? 1 : (totalPositions - 1) / 8 + 1, 0);

    for (std::size_t i = 0; i < issueCount; ++i) {
        const CCandidateArray& candidates = scratch.infos[i]->Candidates;
        for (int c = 0; c < candidates.GetSize(); ++c) {
            if (ballot.NextVoteBit()) {
                SetBit(upload.voteBits, scratch.regionStart[i] + static_cast<std::size_t>(c));
                scratch.marked.push_back(candidates[c].CandidateId);
                ++scratch.marks[i];
            }
        }
    }

    CollectWriteIns(ballot, issueCount, scratch.writeIns);
    for (const WriteIn& writeIn : scratch.writeIns) {
        const std::size_t i = static_cast<std::size_t>(writeIn.issueIndex);
        const std::size_t regionEnd = i + 1 < issueCount ? scratch.regionStart[i + 1] : totalPositions;
        const std::size_t at = scratch.regionStart[i] + writeIn.slot;
        // A write-in lies in its issue's write-in places, which exist only for
        // an issue with a write-in candidate.
        if (scratch.infos[i]->WriteInCandidate == -1 || at >= regionEnd)
            ThrowInternalError();
        SetBit(upload.voteBits, at);
        ++scratch.marks[i];
        if (counted)
            upload.writeIns.push_back({scratch.infos[i]->WriteInCandidate, writeIn.slot, writeIn.text});
    }

    if (counted) {
        ++entry.ballotsCast[CIdTriple(where, CId(ballot.BallotID))];
        for (int candidateId : scratch.marked)
            ++entry.candidateVotes[CIdTriple(where, CId(candidateId))];
        for (std::size_t i = 0; i < issueCount; ++i) {
            CIssueTally& tally = entry.issueTallies[CIdTriple(where, CId(issues[i].IssueID))];
            ++tally.timesCounted;
            if (scratch.marks[i] == 0)
                ++tally.blank;
            else
                tally.undervotes += scratch.infos[i]->MaxSelections - scratch.marks[i];
        }
        for (const CUploadWriteIn& writeIn : upload.writeIns)
            ++entry.candidateVotes[CIdTriple(where, CId(writeIn.candidateId))];
    }
    if (entry.ballots.size() >= 0xFFFF)
        ThrowInternalError();
    entry.ballots.push_back(std::move(upload));
}
