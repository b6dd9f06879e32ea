// Accumulating the results file of the large sample election (ten ballots per
// precinct, marks within each issue's MaxSelections, a write-in now and then)
// into its totals tables, against a baseline measured in the same run:
// reading the same ballots from the same file alone. Prints the ratio of the
// medians of interleaved runs beside its aim.
//
// One accumulation runs before the measured ones: it fills the tables from
// zero, as the first report after the polls close does; every later run
// finds them as the run before left them, as the measured runs do.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "election/BallotResultsFile.h"
#include "election/ElectionConnection.h"
#include "election/ResultsAccumulator.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/MessageBox.h"

namespace {

std::string g_electionFolder;
CElectionHeader g_header;
std::unique_ptr<CElectionConnection> g_connection;
int g_ballots = 0;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Ten ballots for every precinct's first ballot, as the terminal writes them:
// one bit per choice of every issue in ballot order, now and then a write-in
// in an issue that takes write-ins.
void WriteResultsFile(CDaoDatabase& database) {
    CBallotIssuesMap ballotIssues;
    CIssueInfoMap issueInfo;
    LoadBallotIssuesMap(ballotIssues, database);
    LoadIssueInfoMap(issueInfo, database);

    struct Precinct {
        int level1, level2, ballotId;
    };
    std::vector<Precinct> precincts;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(database.Handle(),
                       "SELECT [Level1ID], [Level2ID], MIN([BallotID]) FROM [Ballot Boundaries] "
                       "GROUP BY [Level1ID], [Level2ID]",
                       -1, &query, nullptr);
    while (query && sqlite3_step(query) == SQLITE_ROW)
        precincts.push_back({sqlite3_column_int(query, 0), sqlite3_column_int(query, 1), sqlite3_column_int(query, 2)});
    sqlite3_finalize(query);
    if (precincts.size() < 1000)
        Fail("fewer precincts than the large sample has");

    CBallotResultsFile file(g_header, g_electionFolder, "");
    file.Open(CRedundantRecordFile::modeCreateFile);
    std::mt19937 random(2028);
    for (const auto& [level1, level2, ballotId] : precincts) {
        CBallotIssues issues;
        if (!ballotIssues.Lookup(CId(ballotId), issues))
            Fail("a ballot without issues");
        for (int copy = 0; copy < 10; ++copy) {
            CBallotRecord ballot;
            ballot.Init(ballotId, level1, level2, -1, 0, 0, 0, "");
            for (int i = 0; i < issues.Issues.GetSize(); ++i) {
                const CIssueInfo& info = issueInfo[CId(issues.Issues[i].IssueID)];
                const int candidates = static_cast<int>(info.Candidates.GetSize());
                int marks = candidates == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(info.MaxSelections + 1));
                const bool writeIn = info.WriteInCandidate != -1 && marks > 0 && random() % 20 == 0;
                if (writeIn)
                    --marks;
                for (int c = 0; c < candidates; ++c) {
                    const bool mark = marks > 0 && static_cast<int>(random() % static_cast<unsigned>(candidates - c)) < marks;
                    ballot.AppendVoteBit(mark);
                    marks -= mark ? 1 : 0;
                }
                if (writeIn)
                    ballot.AddWriteIn("Write-in " + std::to_string(g_ballots), i, static_cast<std::uint8_t>(candidates), 0);
            }
            file.AppendBallot(ballot);
            ++g_ballots;
        }
    }
}

void Accumulate() {
    CResultsAccumulator accumulator(g_connection->Database(), g_header, g_electionFolder,
                                    [](const std::string& text, int) {
                                        Fail(text);
                                        return IDCANCEL;
                                    });
    if (!accumulator.Accumulate())
        Fail("the run stopped");
}

void BM_AccumulateResultsFile(benchmark::State& state) {
    for (auto _ : state)
        Accumulate();
    state.counters["ballots"] = g_ballots;
}

// The baseline: the same file opened and every ballot read and decoded.
void BM_BaselineReadBallots(benchmark::State& state) {
    for (auto _ : state) {
        CBallotResultsFile file(g_header, g_electionFolder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
        CBallotRecord ballot;
        const int count = file.GetHeader().recordCount;
        for (int n = 1; n <= count; ++n)
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
        file.EndAccess(CRedundantRecordFile::mainCopy);
        benchmark::DoNotOptimize(ballot);
    }
    state.counters["ballots"] = g_ballots;
}

}  // namespace

BENCHMARK(BM_AccumulateResultsFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BaselineReadBallots)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    benchsupport::CHeadlessApplication app(argc, argv);
    benchsupport::CElectionFolders folders("marvessa-bench-accumulate");
    if (!folders.IsReady())
        return 1;
    g_electionFolder = benchsupport::FolderOf(folders.Root() / "election");
    if (!benchsupport::BuildElection(folders, g_electionFolder, &g_header))
        Fail("the build failed");
    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace::SetSystemDB((folders.System() / "Tessaly.MDW").string());
    g_connection = std::make_unique<CElectionConnection>(g_electionFolder);
    WriteResultsFile(g_connection->Database());
    Accumulate();

    benchsupport::CRatioReporter reporter;
    benchsupport::RunInterleaved(argc, argv, 15, reporter);
    reporter.PrintRatio("Accumulating " + std::to_string(g_ballots) + " ballots of the large sample",
                        "BM_AccumulateResultsFile", "reading them alone", "BM_BaselineReadBallots", 2.0);
    g_connection->Close();
    g_connection.reset();
    return 0;
}
