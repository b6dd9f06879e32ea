// Assembling and laying out the largest ballot of the large sample election
// for a voter, against a baseline measured in the same run: the same record
// sets read row by row, and each of their texts formatted once at an issue's
// content width. Reports the ratio ballot / baseline.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "ballot/Ballot.h"
#include "ballot/BallotWindow.h"
#include "ballot/RtfRenderer.h"
#include "election/BallotTextSet.h"
#include "election/CastwellTextSet.h"
#include "election/ConsAffForBallotSet.h"
#include "election/ConsForBallotSet.h"
#include "election/ElementsForBallotSet.h"
#include "election/HeaderDetailSet.h"
#include "election/IssuesForBallotSet.h"
#include "election/Level2Set.h"
#include "election/ui/ElectionDoc.h"
#include "platform/DaoDatabase.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace {

// A window without a display: repaint and mouse capture requests do nothing, and the fixed client
// area keeps the layout the same on every machine.
struct Screen : CBallotWindow {
    void InvalidateRect(const QRect&, bool) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override { return QRect(0, 0, 1024, 768); }
};

// Points at a local of main, so it is valid only inside the block that holds the document.
CElectionDoc* g_doc = nullptr;
Screen g_screen;
// Benchmark functions receive only their state, so main fills these values before it starts the
// run.
int g_ballot = 0, g_level1 = 0, g_level2 = 0, g_widthTwips = 0;

// The ballot with the most considerations, and its first precinct.
void PickLargestBallot(CDaoDatabase& db) {
    // The join yields one row per consideration of a ballot's issues, so the count is the ballot's
    // total. On a tie the lowest ballot ID wins, which keeps the choice the same from run to run.
    sqlite3_stmt* s = db.Prepare(
        "SELECT bi.[BallotID], COUNT(*) AS n FROM [Ballot Issues] bi JOIN [Consideration] c ON c.[IssueID] = "
        "bi.[IssueID] GROUP BY bi.[BallotID] ORDER BY n DESC, bi.[BallotID] LIMIT 1");
    if (sqlite3_step(s) == SQLITE_ROW) g_ballot = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    // Uses the ballot found above, so this query has to come second. The sort makes "first" mean
    // the lowest Level1ID, then the lowest Level2ID.
    s = db.Prepare("SELECT [Level1ID], [Level2ID] FROM [Ballot Boundaries] WHERE [BallotID] = " +
                   std::to_string(g_ballot) + " ORDER BY [Level1ID], [Level2ID] LIMIT 1");
    if (sqlite3_step(s) == SQLITE_ROW) {
        g_level1 = sqlite3_column_int(s, 0);
        g_level2 = sqlite3_column_int(s, 1);
    }
    sqlite3_finalize(s);
}

void BM_AssembleAndLayOutLargestBallot(benchmark::State& state) {
    // The whole ballot is built again in each iteration, so reading the rows is part of the
    // measured time, as it is in the baseline.
    for (auto _ : state) g_doc->BuildVoterBallot(&g_screen, g_ballot, 1, g_level1, g_level2);
    // Pages are counted from 0, so a last page of 4 is reported as 5.
    state.counters["pages"] = g_doc->GetBallot()->GetLastPage() + 1;
}

// The baseline: every row of the sets the assembly reads, each text
// formatted once at the issues' content width.
void BM_BaselineReadRowsAndFormatTextsOnce(benchmark::State& state) {
    CDaoDatabase* db = g_doc->GetDatabase();
    for (auto _ : state) {
        // Declared inside the loop, so the renderers live until the iteration ends and freeing
        // them is timed too.
        std::vector<std::unique_ptr<CRtfRenderer>> texts;
        auto format = [&](const std::string& text) {
            // An empty text costs no renderer.
            if (text.empty()) return;
            texts.push_back(std::make_unique<CRtfRenderer>());
            texts.back()->SetText(text, g_widthTwips);
        };
        {
            CHeaderDetailSet set(db);
            set.OpenForLanguage(1);
            // These rows are read but not formatted; the call keeps the compiler from dropping the
            // otherwise unused value.
            for (; !set.IsEOF(); set.MoveNext()) benchmark::DoNotOptimize(set.m_Header);
        }
        {
            CBallotTextSet set(db);
            set.OpenForBallot(g_ballot, 1);
            format(set.m_Header);
            format(set.m_Footer);
        }
        {
            CLevel2Set set(db);
            set.OpenForLevel(g_level1, g_level2);
            benchmark::DoNotOptimize(set.m_Name);
        }
        {
            CCastwellTextSet set(db);
            set.m_LanguageIDParam = 1;
            set.Open();
            benchmark::DoNotOptimize(set.m_BF_WriteInWrapper);
        }
        {
            CIssuesForBallotSet set(db);
            set.OpenForBallot(g_ballot, 1);
            // Each issue row can add up to four renderers, one for each of its texts that is not
            // empty.
            for (; !set.IsEOF(); set.MoveNext()) {
                format(set.m_Title);
                format(set.m_Header);
                format(set.m_Body);
                format(set.m_Footer);
            }
        }
        {
            CConsForBallotSet set(db);
            set.OpenForBallot(g_ballot, 1);
            for (; !set.IsEOF(); set.MoveNext()) {
                format(set.m_Title);
                format(set.m_Header);
                format(set.m_Footer);
            }
        }
        {
            CConsAffForBallotSet set(db);
            set.OpenForBallot(g_ballot, 1);
            for (; !set.IsEOF(); set.MoveNext()) benchmark::DoNotOptimize(set.m_GPEntityID);
        }
        {
            CElementsForBallotSet set(db);
            set.OpenForBallot(g_ballot, 1);
            for (; !set.IsEOF(); set.MoveNext()) {
                format(set.m_Text);
                format(set.m_ByLine);
            }
        }
        // Makes the collected renderers count as used, so the formatting work cannot be optimised
        // away.
        benchmark::DoNotOptimize(texts.data());
    }
}

// Keeps the mean time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregate rows such as means are skipped, leaving real iteration runs. The library
            // reports accumulated seconds, so 2.4 s over 80 iterations is kept as 0.03 s. The key
            // is the bare function name, without the minimum time suffix, which is what main looks
            // up. If a benchmark is repeated, the last run replaces the earlier ones.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

// Both benchmarks use the same minimum time and wall clock time, so their means can be divided by
// each other.
BENCHMARK(BM_AssembleAndLayOutLargestBallot)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BaselineReadRowsAndFormatTextsOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform when constructed. The
    // final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Answers message boxes at once and logs their text, so none waits for a click.
    SetMessageBoxPresenter([](const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });
    // A writable array, because mkdtemp replaces the X characters in place with the folder's
    // unique name.
    char pattern[] = "/tmp/marvessa-bench-ballot-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    // Set before the first registry call, with 1 to override any inherited value.
    setenv("MARVESSA_REGISTRY", (root / "registry").c_str(), 1);
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key);
    const DWORD plainFolder = 1;
    RegSetValueEx(key, "MediaIsPlainFolder", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&plainFolder), 4);
    RegCloseKey(key);
    const fs::path system = root / "system", media = root / "media";
    fs::create_directories(system);
    fs::create_directories(media);
    // The document works on copies, so the run does not alter the source artifacts.
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_ARTIFACTS_DIR).parent_path() / "system" / name, system / name);
    electiongen::WriteDownloadFile(
        (media / "election.dld").string(),
        electiongen::LoadDescription((fs::path(MARVESSA_SOURCE_DIR) / "tools/elections/large.json").string()), 3);
    std::ofstream(media / "label.txt") << "BENCH\n";

    int status = 0;
    {
        // The inner block destroys the document before its folders are removed below.
        CElectionDoc doc;
        doc.SetSystemFolder(system.string() + "/");
        doc.SetMediaFolder(media.string() + "/");
        doc.SetElectionFolder((root / "disk").string() + "/");
        // Prompts are answered with OK so that opening the election runs unattended.
        doc.SetPrompt([](const std::string&, int) { return IDOK; });
        if (doc.OpenNewElection() != 1) {
            std::fprintf(stderr, "the large sample did not open\n");
            return 1;
        }
        g_doc = &doc;
        // Needs the open database, and must precede the build below, which uses the ballot and
        // precinct it picks.
        PickLargestBallot(*doc.GetDatabase());
        // The issues' content width, from a ballot laid out once.
        doc.BuildVoterBallot(&g_screen, g_ballot, 1, g_level1, g_level2);
        // Taken from one issue's body after layout and used for all baseline texts, so both
        // benchmarks wrap at a comparable width.
        g_widthTwips = doc.GetBallot()->GetIssue(0, 0)->body->renderer.GetWidth();
        if (g_widthTwips <= 0) status = 1;

        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Looking up a benchmark that did not run, for instance because a filter left it out,
        // gives 0, and the ratio is then not printed. With means of 30 ms and 12 ms it prints
        // 2.50.
        const double ballot = reporter.seconds["BM_AssembleAndLayOutLargestBallot"];
        const double baseline = reporter.seconds["BM_BaselineReadRowsAndFormatTextsOnce"];
        if (ballot > 0 && baseline > 0)
            std::printf("Assembling and laying out ballot %d of the large sample: %.2f x the baseline (aim: at most 3)\n",
                        g_ballot, ballot / baseline);
        doc.CloseElection();
    }
    // Runs after the document is closed and destroyed, so nothing of it still uses the folder.
    fs::remove_all(root);
    return status;
}
