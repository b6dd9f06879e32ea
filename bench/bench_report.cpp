// The totals report on the large sample election against a baseline measured
// in the same run: the accumulation of the same results file alone, which
// every report runs first. Prints the ratio of the medians of interleaved
// runs, report / accumulation, beside its aim.
//
// One accumulation runs before the measured ones: it fills the tables from
// zero, as the first report after the polls close does; every later run
// finds them as the run before left them, as the measured runs do.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <string>

#include "bench/support/BenchSupport.h"
#include "election/BallotBoundariesSet.h"
#include "election/BallotResultsFile.h"
#include "election/ElectionConnection.h"
#include "election/ResultsAccumulator.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/PrinterPort.h"
#include "reporting/TotalsReport.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_election;
CElectionHeader g_header;
constexpr int kBallots = 2000;

// Ballots spread over the boundaries, each marking one choice per issue.
void CastBallots(CDaoDatabase& database) {
    CBallotIssuesMap ballotIssues;
    CIssueInfoMap issueInfo;
    LoadBallotIssuesMap(ballotIssues, database);
    LoadIssueInfoMap(issueInfo, database);
    std::vector<std::array<int, 4>> boundaries;
    CBallotBoundariesSet set(&database);
    set.Open();
    for (; !set.IsEOF(); set.MoveNext())
        boundaries.push_back({set.m_BallotID, set.m_Level1ID, set.m_Level2ID, set.m_Level3ID});
    CBallotResultsFile file(g_header, g_election, "");
    file.Open(CRedundantRecordFile::modeCreateFile);
    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeReadWrite);
    for (int i = 0; i < kBallots; ++i) {
        const auto& [ballotId, l1, l2, l3] = boundaries[static_cast<std::size_t>(i) % boundaries.size()];
        CBallotRecord ballot;
        ballot.Init(ballotId, l1, l2, l3, 0, 0, 0, "");
        CBallotIssues issues;
        ballotIssues.Lookup(CId(ballotId), issues);
        for (int k = 0; k < issues.Issues.GetSize(); ++k) {
            CIssueInfo info;
            issueInfo.Lookup(CId(issues.Issues[k].IssueID), info);
            for (int c = 0; c < info.Candidates.GetSize(); ++c)
                ballot.AppendVoteBit(c == (i + k) % (info.Candidates.GetSize() + 1));
        }
        file.AppendBallot(ballot);
    }
    file.EndAccess(CRedundantRecordFile::mainCopy);
}

// What the report's worker does up to its output: its own connection, the
// accumulation and, unless only the baseline is measured, the lines and
// their output to a port file.
std::size_t RunReport(bool withReport) {
    CElectionConnection connection(g_election);
    CDaoDatabase& database = connection.Database();
    CResultsAccumulator accumulator(database, g_header, g_election);
    if (!accumulator.Accumulate())
        std::exit(1);
    std::size_t lines = 0;
    if (withReport) {
        CReportOptions options;
        options.longReport = true;
        options.includeWriteInNames = true;
        const std::vector<std::string> report =
            BuildTotalsReport(database, accumulator.Summary(LevelsOf(options)), options, CReportContext{});
        CPrinterPort port;
        if (!port.Open((g_root / "report.txt").string()))
            std::exit(1);
        for (std::size_t n = 0; n < report.size(); ++n)
            port.WriteLine(report[PrintedLineIndex(n, report.size(), true)]);
        lines = report.size();
    }
    connection.Close();
    return lines;
}

void BM_TotalsReport(benchmark::State& state) {
    std::size_t lines = 0;
    for (auto _ : state)
        lines = RunReport(true);
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_BaselineAccumulateOnly(benchmark::State& state) {
    for (auto _ : state)
        RunReport(false);
    state.counters["ballots"] = kBallots;
}

}  // namespace

BENCHMARK(BM_TotalsReport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_BaselineAccumulateOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
    benchsupport::CHeadlessApplication app(argc, argv);
    benchsupport::CElectionFolders folders("marvessa-bench-report");
    if (!folders.IsReady())
        return 1;
    g_root = folders.Root();
    g_election = benchsupport::FolderOf(g_root / "election");
    if (!benchsupport::BuildElection(folders, g_election, &g_header)) {
        std::fprintf(stderr, "the build failed\n");
        return 1;
    }
    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace::SetSystemDB((folders.System() / "Tessaly.MDW").string());
    {
        CElectionConnection connection(g_election);
        CastBallots(connection.Database());
    }
    RunReport(false);

    benchsupport::CRatioReporter reporter;
    benchsupport::RunInterleaved(argc, argv, 15, reporter);
    reporter.PrintRatio("Totals report of the large sample (" + std::to_string(kBallots) + " ballots)",
                        "BM_TotalsReport", "the accumulation alone", "BM_BaselineAccumulateOnly", 1.2);
    return 0;
}
