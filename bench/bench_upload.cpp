// Preparing a results upload of 20,000 ballots (reading each ballot, building
// its vote bits and write-ins, tallying it) against a baseline measured in the
// same run: reading the same 20,000 ballots alone. Prints the ratio; the aim
// is at most 1.5.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "election/BallotResultsFile.h"
#include "reporting/transfer/UploadResults.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBallots = 20000;
constexpr int kIssues = 12;
constexpr int kCandidates = 6;
fs::path g_folder;

CElectionHeader Header() {
    CElectionHeader header;
    header.systemCode = "ZTK";
    header.ElectionID = 12;
    header.Description = "General";
    header.VoteCenterKey = 3;
    header.VoteCenterLabel = "North 7";
    header.CounterBatchKey = 41;
    header.CounterBatchId = 1;
    header.DownloadVersion = 2;
    header.pollStatus = 5;
    return header;
}

// Twelve issues of six candidates, two choices each and a write-in candidate,
// on one ballot used in 40 precincts.
void Maps(CBallotIssuesMap& ballots, CIssueInfoMap& info) {
    info.InitHashTable(kIssueInfoTableSize);
    ballots.InitHashTable(kBallotIssuesTableSize);
    CBallotIssues& ballot = ballots[CId(1)];
    ballot.BallotID = 1;
    for (int i = 0; i < kIssues; ++i) {
        CIssueInfo& issue = info[CId(100 + i)];
        issue.IssueID = 100 + i;
        issue.MaxSelections = 2;
        issue.WriteInCandidate = 9000 + i;
        for (int c = 0; c < kCandidates; ++c)
            issue.Candidates.Add(CCandidateEntry{c + 1, 1000 * (i + 1) + c, ""});
        ballot.Issues.Add(CBallotIssueEntry{100 + i, 0});
    }
}

void WriteResultsFile() {
    CBallotResultsFile file(Header(), g_folder.string() + "/", "");
    file.Open(CRedundantRecordFile::modeCreateFile);
    for (int n = 0; n < kBallots; ++n) {
        CBallotRecord ballot;
        ballot.Init(1, 5, 100 + n % 40, -1, 0, n % 50 == 0 ? 3 : 0, 0, n % 50 == 0 ? "\"Doe\"" : "");
        for (int i = 0; i < kIssues; ++i)
            for (int c = 0; c < kCandidates; ++c)
                ballot.AppendVoteBit((n + i + c) % 4 == 0);
        if (n % 10 == 0) {
            ballot.AddWriteIn("Josephine Alexandra Whitcombe", 3, kCandidates, 0);
            ballot.AddWriteIn("of Harbour Road", 3, kCandidates, 1);
        }
        file.AppendBallot(ballot);
    }
}

void ReadBallotsAlone(benchmark::State& state) {
    for (auto _ : state) {
        CBallotResultsFile file(Header(), g_folder.string() + "/", "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
        CBallotRecord ballot;
        for (int n = 1; n <= file.GetHeader().recordCount; ++n)
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
        file.EndAccess(CRedundantRecordFile::mainCopy);
        benchmark::DoNotOptimize(ballot.serial);
    }
}

void PrepareUpload(benchmark::State& state) {
    CBallotIssuesMap ballots;
    CIssueInfoMap info;
    Maps(ballots, info);
    for (auto _ : state) {
        CUploadResults results;
        results.SetMaps(ballots, info);
        results.SetDownloadKey(CId(710001));
        results.AccumulateFile(Header(), g_folder.string() + "/", "election.brs", 7);
        benchmark::DoNotOptimize(results.Entries().back().ballots.size());
    }
}

BENCHMARK(ReadBallotsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PrepareUpload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (fs::path(MARVESSA_ARTIFACTS_DIR) / "bench-upload-XXXXXX").string();
    fs::create_directories(MARVESSA_ARTIFACTS_DIR);
    if (!mkdtemp(pattern.data()))
        return 1;
    g_folder = pattern;
    WriteResultsFile();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto upload = reporter.times.find("PrepareUpload/min_time:2.000");
    const auto read = reporter.times.find("ReadBallotsAlone/min_time:2.000");
    if (upload != reporter.times.end() && read != reporter.times.end() && read->second > 0)
        std::cout << "ratio PrepareUpload / ReadBallotsAlone = " << upload->second / read->second
                  << " (aim: at most 1.5)\n";
    fs::remove_all(g_folder);
    return 0;
}
