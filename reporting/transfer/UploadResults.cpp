/*
 * Turns ballot results files into upload entries. LoadMaps or SetMaps must run first, since they
 * build the ballot layouts and prepare the tally, and ReadDownloadKey sets the key stamped on each
 * ballot. AccumulateFile then passes each record to AddBallot, which appends the ballot to the
 * entry and adds its votes to the shared m_tally; WriteInto puts those totals into the entry at
 * the end. As m_tally and m_choices are shared, one object works on one file at a time.
 */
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
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in the buffer
        // itself, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data()))
            ThrowInternalError();
        m_path = pattern;
    }
    ~PrivateTempFolder() {
        std::error_code error;
        // The form with an error code is used so that a folder that cannot be removed does not
        // throw out of the destructor.
        std::filesystem::remove_all(m_path, error);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Sets a bit of a vote-bit array sized for the ballot's positions.
void SetBit(std::vector<std::uint8_t>& bits, std::size_t position) {
    // Position 10 is bit 2 of byte 1. The position is not checked here, so the caller must have
    // sized the array for it.
    bits[position / 8] |= static_cast<std::uint8_t>(1u << (position % 8));
}

}  // namespace

void ReadDownloadFileOnly(const std::string& path, CDownloadData& data, const std::string& shownName) {
    struct stat info {};
    // A folder or device at this path is reported as not found too. The message names the real
    // path, not shownName.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        char text[1100];
        std::snprintf(text, sizeof text, "File %s not found", path.c_str());
        throw CAPPException(text);
    }
    // The script path has to be set before ReadFile, so that the script lands in the scratch
    // folder, which is removed on return and on a throw alike.
    PrivateTempFolder scratch;
    data.SetReportScriptPath(scratch.path() + "/tabscript.tso");
    data.ReadFile(path, shownName);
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

// Prepare takes the finished layouts, so Build must come first, and both must run again whenever
// the maps change.
void CUploadResults::Index() {
    m_layouts.Build(m_ballotIssues, m_issueInfo);
    m_tally.Prepare(m_layouts);
}

void CUploadResults::ReadDownloadKey(const std::string& electionFolder) {
    CDownloadData data;
    ReadDownloadFileOnly(electionFolder + "election.dld", data);
    // A download without first entries gives a default key; otherwise the first entry's ID stands
    // for the whole download.
    m_downloadKey = data.FirstEntries.empty() ? CId() : CId(data.FirstEntries.front().ID);
}

void CUploadResults::AccumulateFile(const CElectionHeader& header, const std::string& folder, const std::string& name,
                                    std::int32_t voteCenterId, const Status& status, const Aborted& aborted) {
    CBallotResultsFile file(header, folder, "",
                            IsCheckInStation() ? CBallotResultsFile::Station::checkIn
                                               : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);

    const CElectionHeader& stored = file.GetHeader();
    // Added only once the file is open, so a file that cannot be opened leaves no entry. The
    // reference stays valid because nothing else is appended to m_entries during the call.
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
    // The test also keeps a negative count from becoming a huge size in the cast.
    if (count > 0)
        entry.ballots.reserve(static_cast<std::size_t>(count));

    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
    m_tally.Clear();
    try {
        CBallotRecord ballot;
        for (int n = 1; n <= count; ++n) {
            // An abort leaves the loop without an error: the entry is completed below with the
            // ballots read so far, and the caller has to check for the abort itself.
            if (aborted && aborted())
                break;
            // Shown before records 1, 101, 201 and so on, as "Record 0", "Record 100", "Record
            // 200".
            if ((n - 1) % 100 == 0 && status) {
                char text[32];
                std::snprintf(text, sizeof text, "Record %d", n - 1);
                status(2, text);
            }
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
            AddBallot(ballot, entry);
        }
    } catch (...) {
        // The entry carries the ballots read before the failure, with their
        // totals, and claims nothing more.
        m_tally.WriteInto(entry, m_downloadKey);
        entry.recordCount = static_cast<std::int32_t>(entry.ballots.size());
        try {
            file.EndAccess(CRedundantRecordFile::mainCopy);
        } catch (...) {
            // Reading is what failed; that is the error to report.
        }
        throw;
    }
    m_tally.WriteInto(entry, m_downloadKey);
    // Replaces the count from the file's header, because ballots that were passed over are not in
    // the entry: 10 records with 2 passed over give 8.
    entry.recordCount = static_cast<std::int32_t>(entry.ballots.size());
    file.EndAccess(CRedundantRecordFile::mainCopy);
}

void CUploadResults::AccumulateBallot(CBallotRecord& ballot, CUploadEntry& entry) {
    // Drops whatever an earlier call left in the tally, so only this ballot's votes are written
    // into the entry.
    m_tally.Clear();
    AddBallot(ballot, entry);
    m_tally.WriteInto(entry, m_downloadKey);
}

// A ballot marked as not counted is still uploaded with its vote bits when it fits its layout, but
// adds no write-in texts and no totals. If it does not fit, it is skipped, whereas the same
// problem in a counted ballot throws. These checks stand before the first change to the entry or
// the tally.
void CUploadResults::AddBallot(const CBallotRecord& ballot, CUploadEntry& entry) {
    const bool counted = (ballot.flags & CBallotRecord::kNotCounted) == 0;
    const CBallotStyleLayout* layout = m_layouts.Find(ballot.BallotID);
    if (!layout) {
        if (!counted)
            return;  // passed over, as the count passes it over
        char text[64];
        std::snprintf(text, sizeof text, "Ballot %d does not exist", ballot.BallotID);
        throw CAPPException(text);
    }
    // The whole ballot is read before anything is counted, so a ballot that
    // does not fit its issues adds nothing at all.
    if (!m_choices.Read(ballot, *layout, m_layouts)) {
        if (!counted)
            return;
        ThrowInternalError();
    }
    // An entry carries at most 65,535 ballots: the next is refused before it
    // counts anywhere.
    if (entry.ballots.size() >= 0xFFFF)
        ThrowInternalError();

    CUploadBallot& upload = entry.ballots.emplace_back();
    upload.key = m_downloadKey.GetValue();
    upload.Level2ID = ballot.Level2ID;
    upload.BallotID = ballot.BallotID;
    upload.serial = ballot.serial;
    upload.reserved = static_cast<std::uint16_t>(ballot.reserved);
    upload.flags = static_cast<std::uint16_t>(ballot.flags);
    upload.voterSerial = ballot.voterSerial;
    upload.voterText = ballot.challengedVoterText;
    // The bits show every mark and write-in the voter made.
    const std::uint32_t positions = layout->positionCount;
    // 16 positions take 2 bytes and 17 take 3. Zero is handled apart because 0 - 1 would wrap in
    // unsigned arithmetic; such a ballot still gets one zero byte.
    upload.voteBits.assign(positions == 0 ? 1 : (positions - 1) / 8 + 1, 0);
    // Marks and write-in slots count from the start of their issue's region, so mark 2 of an issue
    // starting at position 5 sets bit 7.
    for (std::size_t i = 0; i < layout->issues.size(); ++i) {
        for (std::uint32_t mark : m_choices.Marks(i))
            SetBit(upload.voteBits, layout->positionStart[i] + mark);
    }
    for (const CBallotChoices::WriteIn& writeIn : m_choices.WriteIns())
        SetBit(upload.voteBits, layout->positionStart[writeIn.issue] + writeIn.slot);
    if (!counted)
        return;

    for (const CBallotChoices::WriteIn& writeIn : m_choices.WriteIns()) {
        // In an overvoted issue the write-in keeps its bit, set above, but its text is not sent.
        if (!m_choices.Overvoted(writeIn.issue))
            upload.writeIns.push_back(
                {m_layouts.Issue(layout->issues[writeIn.issue]).WriteInCandidate, writeIn.slot, writeIn.text});
    }
    m_tally.Add(m_layouts, ballot, *layout, m_choices);
}
