// The totals report on the large sample election against a baseline measured
// in the same run: the accumulation of the same results file alone, which
// every report runs first. Reports the ratio report / accumulation. One
// iteration each: the accumulation of the large sample takes minutes.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "Description.h"
#include "DownloadWriter.h"
#include "election/BallotBoundariesSet.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/BuildSettings.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/MessageBox.h"
#include "platform/PrinterPort.h"
#include "reporting/TotalsReport.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_election;
CElectionHeader g_header;
constexpr int kBallots = 2000;

std::string Folder(const fs::path& path) {
    return path.string() + "/";
}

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
    CDaoWorkspace workspace;
    workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
    workspace.Append();
    CDaoDatabase database(&workspace);
    database.Open(g_election + "election.mdb");
    CResultsAccumulator accumulator(database, g_header, g_election);
    if (!accumulator.Accumulate())
        std::exit(1);
    std::size_t lines = 0;
    if (withReport) {
        CReportOptions options;
        options.longReport = true;
        options.includeWriteInNames = true;
        const std::vector<std::string> report = BuildTotalsReport(database, options, CReportContext{});
        CPrinterPort port;
        if (!port.Open((g_root / "report.txt").string()))
            std::exit(1);
        for (std::size_t n = 0; n < report.size(); ++n)
            port.WriteLine(report[PrintedLineIndex(n, report.size(), true)]);
        lines = report.size();
    }
    database.Close();
    workspace.Close();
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

BENCHMARK(BM_TotalsReport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BaselineAccumulateOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    SetMessageBoxPresenter([](const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });
    char pattern[] = "/tmp/marvessa-bench-report-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_root = pattern;
    setenv("MARVESSA_REGISTRY", (g_root / "registry").c_str(), 1);
    const fs::path system = g_root / "system", media = g_root / "media";
    fs::create_directories(system);
    fs::create_directories(media);
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_ARTIFACTS_DIR).parent_path() / "system" / name, system / name);
    electiongen::WriteDownloadFile(
        (media / "election.dld").string(),
        electiongen::LoadDescription((fs::path(MARVESSA_SOURCE_DIR) / "tools/elections/large.json").string()), 3);
    g_election = Folder(g_root / "election");
    {
        CElectionDoc doc;
        doc.SetSystemFolder(Folder(system));
        doc.SetMediaFolder(Folder(media));
        doc.SetElectionFolder(g_election);
        CBuildElectionDlg dialog(doc);
        if (dialog.DoModal() != IDOK || !doc.ReadElectionHeader(g_header)) {
            std::fprintf(stderr, "the build failed\n");
            return 1;
        }
    }
    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace::SetSystemDB((system / "Tessaly.MDW").string());
    {
        CDaoWorkspace workspace;
        workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
        workspace.Append();
        CDaoDatabase database(&workspace);
        database.Open(g_election + "election.mdb");
        CastBallots(database);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double report = reporter.seconds["BM_TotalsReport"];
    const double baseline = reporter.seconds["BM_BaselineAccumulateOnly"];
    if (report > 0 && baseline > 0)
        std::printf("Totals report of the large sample (%d ballots): %.2f x the accumulation alone (aim: at most 1.5)\n",
                    kBallots, report / baseline);
    fs::remove_all(g_root);
    return 0;
}
