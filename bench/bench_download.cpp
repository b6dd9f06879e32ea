// Reading the large sample election download whole, against `gzip -d` of the
// same file to /dev/null measured in the same run: the ratio shows what the
// reader costs beyond decompression.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/support/BenchSupport.h"
#include "election/DownloadData.h"

// Reads the same compressed file twice per iteration, first with CDownloadData and then with a
// gzip child process, and sums the two times separately. The counters come from these sums, not
// from the library's own timing, which covers both halves together. The sample file is generated
// on first use and kept for later runs.
extern char** environ;

namespace {

std::string LargeSample() {
    std::filesystem::path path = std::filesystem::path(MARVESSA_ARTIFACTS_DIR) / "elections" / "large-v3.dld";
    // An existing file is reused as it is, so a changed generator has no effect until the old file
    // is deleted.
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(path.parent_path());
        benchsupport::WriteLargeSampleDownload(path);
    }
    return path.string();
}

void GunzipToNull(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is redirected in the child only; the output of the benchmark itself is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string p = path;
    char* argv[] = {const_cast<char*>("gzip"), const_cast<char*>("-d"), const_cast<char*>("-c"), p.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "gzip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid runs only if the spawn succeeded, since otherwise there is no child to wait for.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("gzip -d failed");
}

void BM_ReadLargeDownload(benchmark::State& state) {
    const std::string path = LargeSample();
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char folder[] = "/tmp/bench-download-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string script = std::string(folder) + "/tabscript.tso";
    using Clock = std::chrono::steady_clock;
    double readerSeconds = 0;
    double gzipSeconds = 0;
    std::size_t contests = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Construction counts as reader time, while destruction happens after t2 and enters
        // neither sum.
        CDownloadData data(script);
        data.ReadFile(path);
        contests = data.Contests.size();
        benchmark::DoNotOptimize(contests);
        auto t1 = Clock::now();
        GunzipToNull(path);
        auto t2 = Clock::now();
        readerSeconds += std::chrono::duration<double>(t1 - t0).count();
        gzipSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    // Seconds summed over all iterations become a mean in milliseconds: 0.5 s over 10 iterations
    // gives 50.
    state.counters["reader_ms"] = readerSeconds / n * 1e3;
    state.counters["gzip_d_ms"] = gzipSeconds / n * 1e3;
    state.counters["ratio"] = readerSeconds / gzipSeconds;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadLargeDownload)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
