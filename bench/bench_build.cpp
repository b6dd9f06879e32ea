// Build Election on the large sample election against a baseline measured in
// the same run: the same number of rows inserted into an empty SQLite
// database in one transaction. Reports the ratio build / baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

#include "bench/support/BenchSupport.h"

namespace fs = std::filesystem;
using benchsupport::FolderOf;

namespace {

// Times a full election build against bare SQLite inserts of the same number of rows. main first
// builds one election as a probe and stores its row count in g_rows, which the baseline uses as
// its loop limit and both benchmarks report, so the probe has to come before the benchmarks run.
// Each iteration works on a new folder or database file under the root of g_folders and deletes it
// while the timer is paused.
std::unique_ptr<benchsupport::CElectionFolders> g_folders;
long g_rows = 0;

// Adds up one COUNT(*) per table found in sqlite_master, so two tables of 10 and 5 rows give 15.
// Tables whose names start with MSys are left out of the sum.
long CountRows(const std::string& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    long total = 0;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'MSys%'", -1, &tables,
                       nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        // The brackets quote the name, so a table name with a space or an SQL keyword still
        // parses.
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
    if (!benchsupport::BuildElection(*g_folders, electionFolder)) {
        std::fprintf(stderr, "the build failed\n");
        // Ending the process here keeps a failed build from being timed as a quick one.
        std::exit(1);
    }
}

void BM_BuildLargeElection(benchmark::State& state) {
    // The library may call this function several times while it looks for an iteration count.
    // Numbering then restarts at election0, which works because each folder is removed after use.
    int run = 0;
    for (auto _ : state) {
        const fs::path folder = g_folders->Root() / ("election" + std::to_string(run++));
        BuildOnce(FolderOf(folder));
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
        const std::string path = (g_folders->Root() / ("baseline" + std::to_string(run++) + ".db")).string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e TEXT)", nullptr, nullptr, nullptr);
        // Without an explicit transaction SQLite would commit after every insert, and the baseline
        // would measure commits instead of row inserts.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (long i = 0; i < g_rows; ++i) {
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_int64(insert, 2, i % 1000);
            sqlite3_bind_int64(insert, 3, i % 7);
            sqlite3_bind_int64(insert, 4, -1);
            // SQLITE_STATIC lets SQLite keep the pointer without copying; the literal outlives the
            // statement.
            sqlite3_bind_text(insert, 5, "Precinct", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        // The statement has to be finalized before sqlite3_close, which refuses to close a
        // connection that still has one.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(g_rows);
}

}  // namespace

BENCHMARK(BM_BuildLargeElection)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BaselineInsertSameRows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) {
    benchsupport::CHeadlessApplication app(argc, argv);
    g_folders = std::make_unique<benchsupport::CElectionFolders>("marvessa-bench-build");
    if (!g_folders->IsReady())
        return 1;
    const fs::path probe = g_folders->Root() / "probe";
    BuildOnce(FolderOf(probe));
    g_rows = CountRows(FolderOf(probe) + "election.mdb");

    benchmark::Initialize(&argc, argv);
    benchsupport::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.Ratio("BM_BuildLargeElection", "BM_BaselineInsertSameRows");
    if (ratio > 0)
        std::printf("Build Election of the large sample (%ld rows): %.2f x the baseline (aim: at most 3)\n", g_rows,
                    ratio);
    g_folders.reset();
    return 0;
}
