#pragma once
// Preparing a results upload: every results file of the election folder
// becomes one CUploadEntry, its counted ballots tallied exactly as the results
// accumulation counts them (both read a ballot through CBallotChoices: a
// write-in is one mark and one CUploadWriteIn however many lines its text
// has, an overvoted issue one overvote and nothing else), every ballot kept
// with its vote bits.
// No window: the upload dialog runs it on its worker thread, and the tests
// and the benchmark run it directly.

#include <functional>
#include <string>
#include <vector>

#include "election/BallotChoices.h"
#include "election/BallotRecord.h"
#include "election/ElectionHeader.h"
#include "election/Id.h"
#include "election/ResultsData.h"
#include "reporting/transfer/UploadEntry.h"
#include "reporting/transfer/UploadTally.h"

class CDaoDatabase;
class CDownloadData;

// Reads the whole download file at path (magic, version, every table) with
// the embedded report script written only to a private temporary folder that
// is removed again: a check of a download writes nothing into the system
// folder. Missing file: "File %s not found". A file at fault is named by
// shownName, the path when it is empty (see CDownloadData::ReadFile).
void ReadDownloadFileOnly(const std::string& path, CDownloadData& data, const std::string& shownName = {});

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

    // Appends the entry of one results file of folder and fills it; its
    // record count is the number of ballots it carries. A file that fails
    // partway keeps the ballots read before the failure, and the failure is
    // thrown.
    void AccumulateFile(const CElectionHeader& header, const std::string& folder, const std::string& name,
                        std::int32_t voteCenterId, const Status& status = {}, const Aborted& aborted = {});
    // Adds one ballot to entry, whole or not at all. A ballot kept out of
    // the totals that cannot be sent (its BallotID unknown, or not fitting
    // its issues) is passed over, as the results accumulation passes it
    // over. Of a counted ballot, "Ballot %d does not exist" for a BallotID
    // the election does not know, the internal error for one that does not
    // fit its issues; the entry's 65,536th ballot raises the internal error.
    void AccumulateBallot(CBallotRecord& ballot, CUploadEntry& entry);

    std::vector<CUploadEntry>& Entries() { return m_entries; }
    const std::vector<CUploadEntry>& Entries() const { return m_entries; }

private:
    // Lays the ballot styles out once the maps are loaded.
    void Index();
    // Adds one ballot to entry and its totals to the tally.
    void AddBallot(const CBallotRecord& ballot, CUploadEntry& entry);

    CBallotIssuesMap m_ballotIssues;
    CIssueInfoMap m_issueInfo;
    CBallotStyleLayouts m_layouts;
    CUploadTally m_tally;  // the totals of the entry being filled
    CBallotChoices m_choices;  // the ballot being added, kept to spare allocations
    CId m_downloadKey;
    std::vector<CUploadEntry> m_entries;
};
