#pragma once
// Preparing a results upload: every results file of the election folder
// becomes one CUploadEntry, its counted ballots tallied exactly as the results
// accumulation counts them (a write-in is one mark and one CUploadWriteIn,
// however many lines its text has), every ballot kept with its vote bits.
// No window: the upload dialog runs it on its worker thread, and the tests
// and the benchmark run it directly.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "election/BallotRecord.h"
#include "election/ElectionHeader.h"
#include "election/Id.h"
#include "election/ResultsData.h"
#include "reporting/transfer/UploadEntry.h"

class CDaoDatabase;
class CDownloadData;

// Reads the whole download file at path (magic, version, every table) with
// the embedded report script written only to a private temporary folder that
// is removed again: a check of a download writes nothing into the system
// folder. Missing file: "File %s not found".
void ReadDownloadFileOnly(const std::string& path, CDownloadData& data);

class CUploadResults {
public:
    // Status line (1 or 2) and its text; the abort flag of the worker.
    using Status = std::function<void(int line, const std::string& text)>;
    using Aborted = std::function<bool()>;

    CUploadResults();

    // The election's ballots and issues from its database.
    void LoadMaps(CDaoDatabase& database);
    // The same from maps loaded elsewhere (tests and the benchmark).
    void SetMaps(const CBallotIssuesMap& ballotIssues, const CIssueInfoMap& issueInfo);

    // The download key: the id of the first entry of the download file's
    // first entry list, 0xDEADBEEF when that list is empty.
    void ReadDownloadKey(const std::string& electionFolder);
    void SetDownloadKey(CId key) { m_downloadKey = key; }
    CId GetDownloadKey() const { return m_downloadKey; }

    // Appends the entry of one results file of folder and fills it. A file
    // that fails partway keeps the ballots read before the failure, its
    // record count set to those, and the failure is thrown.
    void AccumulateFile(const CElectionHeader& header, const std::string& folder, const std::string& name,
                        std::int32_t voteCenterId, const Status& status = {}, const Aborted& aborted = {});
    // Adds one ballot to entry, whole or not at all: "Ballot %d does not
    // exist" for a ballot the election does not know; vote bits or write-ins
    // that do not fit the ballot's issues raise the internal error.
    void AccumulateBallot(CBallotRecord& ballot, CUploadEntry& entry);

    // One write-in as the ballot carries it: the entries of one issue and
    // slot whose line numbers rise, joined as the results accumulation joins them.
    struct WriteIn {
        std::int32_t issueIndex = 0;
        std::uint8_t slot = 0;
        std::string text;
    };

    std::vector<CUploadEntry>& Entries() { return m_entries; }
    const std::vector<CUploadEntry>& Entries() const { return m_entries; }

private:
    CBallotIssuesMap m_ballotIssues;
    CIssueInfoMap m_issueInfo;
    // Look-ups by id into the two maps, made once per load.
    std::unordered_map<int, const CBallotIssues*> m_ballotIndex;
    std::unordered_map<int, const CIssueInfo*> m_issueIndex;
    CId m_downloadKey;
    std::vector<CUploadEntry> m_entries;
    void Index();

    // Working space of AccumulateBallot, kept between ballots.
    struct Scratch {
        std::vector<const CIssueInfo*> infos;
        std::vector<std::size_t> regionStart;
        std::vector<int> marks;
        std::vector<int> marked;  // CandidateIds, in ballot order
        std::vector<WriteIn> writeIns;
    };
    Scratch m_scratch;
};
