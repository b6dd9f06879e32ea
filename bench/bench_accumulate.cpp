// Accumulating the results file of the large sample election (ten ballots per
// precinct, marks within each issue's MaxSelections, a write-in now and then)
// into its totals tables, against a baseline measured in the same run: reading
// the same ballots from the same file alone. Reports the ratio.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/BuildSettings.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/MessageBox.h"
#include "platform/qt/FontSubstitutions.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_electionFolder;
CElectionHeader g_header;
std::unique_ptr<CDaoWorkspace> g_workspace;
std::unique_ptr<CDaoDatabase> g_database;
int g_ballots = 0;

std::string Folder(const fs::path& path) {
    return path.string() + "/";
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// Builds the large sample into g_root/election and opens its database.
void BuildLargeElection() {
    const fs::path system = g_root / "system", media = g_root / "media", election = g_root / "election";
    fs::create_directories(system);
    fs::create_directories(media);
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_ARTIFACTS_DIR).parent_path() / "system" / name, system / name);
    electiongen::WriteDownloadFile(
        (media / "election.dld").string(),
        electiongen::LoadDescription((fs::path(MARVESSA_SOURCE_DIR) / "tools/elections/large.json").string()), 3);
    g_electionFolder = Folder(election);
    CElectionDoc doc;
    doc.SetSystemFolder(Folder(system));
    doc.SetMediaFolder(Folder(media));
    doc.SetElectionFolder(g_electionFolder);
    {
        CBuildElectionDlg build(doc);
        if (build.DoModal() != IDOK)
            Fail("the build failed");
    }
    if (!doc.ReadElectionHeader(g_header))
        Fail("no election header");

    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace::SetSystemDB((system / "Tessaly.MDW").string());
    g_workspace = std::make_unique<CDaoWorkspace>();
    g_workspace->Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
    g_workspace->Append();
    g_database = std::make_unique<CDaoDatabase>(g_workspace.get());
    g_database->Open(g_electionFolder + "election.mdb");
}

// Ten ballots for every precinct's first ballot, as the terminal writes them:
// one bit per choice of every issue in ballot order.
void WriteResultsFile() {
    CBallotIssuesMap ballotIssues;
    CIssueInfoMap issueInfo;
    LoadBallotIssuesMap(ballotIssues, *g_database);
    LoadIssueInfoMap(issueInfo, *g_database);

    struct Precinct {
        int level1, level2, ballotId;
    };
    std::vector<Precinct> precincts;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(g_database->Handle(),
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
                const bool writeIn = info.WriteInCandidate != 0 && marks > 0 && random() % 20 == 0;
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

void BM_AccumulateResultsFile(benchmark::State& state) {
    for (auto _ : state) {
        CResultsAccumulator accumulator(*g_database, g_header, g_electionFolder,
                                        [](const std::string& text, int) {
                                            Fail(text);
                                            return IDCANCEL;
                                        });
        if (!accumulator.Accumulate())
            Fail("the run stopped");
    }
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

// Keeps the mean time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

BENCHMARK(BM_AccumulateResultsFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BaselineReadBallots)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallFontSubstitutions();
    QApplication app(argc, argv);
    SetMessageBoxPresenter([](const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });
    char pattern[] = "/tmp/marvessa-bench-accumulate-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_root = pattern;
    setenv("MARVESSA_REGISTRY", (g_root / "registry").c_str(), 1);
    BuildLargeElection();
    WriteResultsFile();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double accumulate = reporter.seconds["BM_AccumulateResultsFile"];
    const double baseline = reporter.seconds["BM_BaselineReadBallots"];
    if (accumulate > 0 && baseline > 0)
        std::printf("Accumulating %d ballots of the large sample: %.2f x reading them alone (aim: at most 3)\n", g_ballots,
                    accumulate / baseline);
    g_database->Close();
    g_database.reset();
    g_workspace->Close();
    fs::remove_all(g_root);
    return 0;
}
