// Preparing a results upload of 20,000 ballots (reading each ballot, building
// its vote bits and write-ins, tallying it) against a baseline measured in the
// same run: reading the same 20,000 ballots alone. Prints the ratio of the
// medians of interleaved runs beside its aim.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchSupport.h"
#include "election/BallotResultsFile.h"
#include "reporting/transfer/UploadResults.h"

namespace fs = std::filesystem;
using benchsupport::ExampleHeader;

namespace {

// Writes one results file of synthetic ballots, then times two ways of going through it: reading
// every record, and running CUploadResults over the same file. Maps describes the issues and
// candidates in memory, and WriteResultsFile appends vote bits in the same issue and candidate
// order, so the two must change together. The file is written once before the benchmarks, which
// share it through g_folder.
constexpr int kBallots = 20000;
constexpr int kIssues = 12;
constexpr int kCandidates = 6;
fs::path g_folder;

// Twelve issues of six candidates, two choices each and a write-in candidate,
// on one ballot used in 40 precincts.
void Maps(CBallotIssuesMap& ballots, CIssueInfoMap& info) {
    // Both table sizes are set before the first entry goes in.
    info.InitHashTable(kIssueInfoTableSize);
    ballots.InitHashTable(kBallotIssuesTableSize);
    CBallotIssues& ballot = ballots[CId(1)];
    ballot.BallotID = 1;
    for (int i = 0; i < kIssues; ++i) {
        // Issue numbers run from 100 to 111, and the ballot lists them in that order.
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
    CBallotResultsFile file(ExampleHeader(), g_folder.string() + "/", "");
    file.Open(CRedundantRecordFile::modeCreateFile);
    for (int n = 0; n < kBallots; ++n) {
        CBallotRecord ballot;
        // The third argument cycles through 100 to 139, giving 500 ballots to each value. Every
        // fiftieth ballot, 400 in all, also carries a 3 and a name that contains quote characters.
        ballot.Init(1, 5, 100 + n % 40, -1, 0, n % 50 == 0 ? 3 : 0, 0, n % 50 == 0 ? "\"Doe\"" : "");
        // Appends 72 bits per ballot. Six consecutive sums hold one or two multiples of 4, so no
        // issue exceeds its MaxSelections of 2: for n = 0 and i = 0 candidates 0 and 4 are marked,
        // for n = 1 only candidate 3.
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
        CBallotResultsFile file(ExampleHeader(), g_folder.string() + "/", "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
        CBallotRecord ballot;
        // Record numbers start at 1, so the loop includes recordCount itself.
        for (int n = 1; n <= file.GetHeader().recordCount; ++n)
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
        file.EndAccess(CRedundantRecordFile::mainCopy);
        benchmark::DoNotOptimize(ballot.serial);
    }
}

void PrepareUpload(benchmark::State& state) {
    CBallotIssuesMap ballots;
    CIssueInfoMap info;
    // The maps are built once, outside the timed loop.
    Maps(ballots, info);
    for (auto _ : state) {
        // A new object per iteration keeps the entries of one pass from adding to the next.
        CUploadResults results;
        results.SetMaps(ballots, info);
        results.SetDownloadKey(CId(710001));
        results.AccumulateFile(ExampleHeader(), g_folder.string() + "/", "election.brs", 7);
        benchmark::DoNotOptimize(results.Entries().back().ballots.size());
    }
}

BENCHMARK(ReadBallotsAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PrepareUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    g_folder = benchsupport::MakeTemporaryFolder(MARVESSA_ARTIFACTS_DIR, "bench-upload");
    if (g_folder.empty())
        return 1;
    // Both benchmarks open this file as an existing one, so it must be complete before they start.
    WriteResultsFile();
    benchsupport::CRatioReporter reporter;
    benchsupport::RunInterleaved(argc, argv, 15, reporter);
    reporter.PrintRatio("Preparing the upload of " + std::to_string(kBallots) + " ballots", "PrepareUpload",
                        "reading them alone", "ReadBallotsAlone", 1.2);
    fs::remove_all(g_folder);
    return 0;
}
