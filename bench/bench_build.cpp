// Build Election on the large sample election against a baseline measured in
// the same run: the same number of rows inserted into an empty SQLite
// database in one transaction. Reports the ratio build / baseline.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>

#include "Description.h"
#include "DownloadWriter.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_system, g_media;
long g_rows = 0;

std::string Folder(const fs::path& path) {
    return path.string() + "/";
}

long CountRows(const std::string& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    long total = 0;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'MSys%'", -1, &tables,
                       nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        std::string sql = std::string("SELECT COUNT(*) FROM [") +
                          reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)) + "]";
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr);
        if (sqlite3_step(count) == SQLITE_ROW)
            total += sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
    return total;
}

void BuildOnce(const std::string& electionFolder) {
    CElectionDoc doc;
    doc.SetSystemFolder(g_system);
    doc.SetMediaFolder(g_media);
    doc.SetElectionFolder(electionFolder);
    CBuildElectionDlg dialog(doc);
    if (dialog.DoModal() != IDOK) {
        std::fprintf(stderr, "the build failed\n");
        std::exit(1);
    }
}

void BM_BuildLargeElection(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        const fs::path folder = g_root / ("election" + std::to_string(run++));
        BuildOnce(Folder(folder));
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(g_rows);
}

// The baseline: as many rows of a few columns, one prepared statement, one
// transaction, into an empty database file.
void BM_BaselineInsertSameRows(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        const std::string path = (g_root / ("baseline" + std::to_string(run++) + ".db")).string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e TEXT)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (long i = 0; i < g_rows; ++i) {
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_int64(insert, 2, i % 1000);
            sqlite3_bind_int64(insert, 3, i % 7);
            sqlite3_bind_int64(insert, 4, -1);
            sqlite3_bind_text(insert, 5, "Precinct", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(g_rows);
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

BENCHMARK(BM_BuildLargeElection)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BaselineInsertSameRows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    SetMessageBoxPresenter([](const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });
    char pattern[] = "/tmp/marvessa-bench-build-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_root = pattern;
    setenv("MARVESSA_REGISTRY", (g_root / "registry").c_str(), 1);
    const fs::path system = g_root / "system", media = g_root / "media";
    fs::create_directories(system);
    fs::create_directories(media);
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_ARTIFACTS_DIR).parent_path() / "system" / name, system / name);
    g_system = Folder(system);
    g_media = Folder(media);
    electiongen::WriteDownloadFile(
        (media / "election.dld").string(),
        electiongen::LoadDescription((fs::path(MARVESSA_SOURCE_DIR) / "tools/elections/large.json").string()), 3);
    BuildOnce(Folder(g_root / "probe"));
    g_rows = CountRows(Folder(g_root / "probe") + "election.mdb");

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double build = reporter.seconds["BM_BuildLargeElection"];
    const double baseline = reporter.seconds["BM_BaselineInsertSameRows"];
    if (build > 0 && baseline > 0)
        std::printf("Build Election of the large sample (%ld rows): %.2f x the baseline (aim: at most 3)\n", g_rows,
                    build / baseline);
    fs::remove_all(g_root);
    return 0;
}
