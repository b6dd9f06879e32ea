// Appending one ballot (about 300 bytes) to both copies of the results file,
// against a baseline measured in the same run: the same stored bytes written
// to each of two plain files kept open, with one fsync each. Prints the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "bench/support/BenchSupport.h"
#include "election/BallotResultsFile.h"

namespace fs = std::filesystem;
using benchsupport::ExampleHeader;

namespace {

// Measures the cost of appending a ballot in two ways. The registered benchmarks time the append
// and the plain writes separately, then InterleavedMedianRatio alternates them and compares
// medians. Both baselines take their write size from StoredBallotSize, so they store as many bytes
// as one encoded ballot. All files live in subfolders of g_folder, which main removes only after
// the interleaved rounds are done.
fs::path g_folder;

// The index shifts which slots are marked without changing how many: i = 0 marks slots 0, 5, up to
// 115, and i = 1 marks 4, 9, up to 119, 24 of 120 in both cases.
CBallotRecord MakeBallot(int i) {
    CBallotRecord ballot;
    ballot.Init(101, 11, 21, 31, 0, 0, 0, "");
    for (int slot = 0; slot < 120; ++slot)
        ballot.AppendVoteBit((slot + i) % 5 == 0);
    ballot.AddWriteIn("Josephine Alexandra Whitcombe-Barrington the Third", 1, 5, 0);
    ballot.AddWriteIn("of the Harbour Road Neighbourhood Association", 1, 5, 1);
    ballot.AddWriteIn("Write-in for the county commission, district four", 3, 9, 0);
    ballot.AddWriteIn("Write-in for the school board, at large", 6, 12, 0);
    return ballot;
}

// Encodes a sample ballot to learn its payload length, then lets CRecordFile work out the size
// that payload takes up in the file.
std::size_t StoredBallotSize() {
    CByteArray payload;
    MakeBallot(0).Encode(payload);
    return CRecordFile::StoredSize(payload.size());
}

void AppendBallot(benchmark::State& state) {
    const fs::path dir = g_folder / "append";
    // The library can call this function more than once, so each call starts without the files of
    // the call before.
    fs::remove_all(dir);
    CBallotResultsFile file(ExampleHeader(), (dir / "election").string() + "/", (dir / "medium").string() + "/");
    file.Open(CRedundantRecordFile::modeCreateFile);
    int i = 0;
    for (auto _ : state) {
        // Building the ballot is part of the measured time here, whereas the interleaved rounds
        // build it before the clock starts.
        CBallotRecord ballot = MakeBallot(i++);
        file.AppendBallot(ballot);
    }
    state.counters["stored_bytes"] = static_cast<double>(StoredBallotSize());
}

void TwoPlainFilesWithFsync(benchmark::State& state) {
    const fs::path dir = g_folder / "plain";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string bytes(StoredBallotSize(), 'x');
    int fds[2];
    // O_APPEND places each write at the end, so both files grow with every round as a results file
    // does.
    for (int c = 0; c < 2; ++c)
        fds[c] = open((dir / ("copy" + std::to_string(c))).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    for (auto _ : state) {
        for (int fd : fds) {
            // A short write counts as a failure too, because fewer bytes would make the baseline
            // look cheaper.
            if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0)
                state.SkipWithError("plain write failed");
        }
    }
    for (int fd : fds)
        close(fd);
}

BENCHMARK(TwoPlainFilesWithFsync)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(AppendBallot)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The disk is shared with whatever else runs, so the two benchmarks above may
// meet different loads. Here the two operations alternate, one of each per
// round, and the medians are compared.
double InterleavedMedianRatio(int rounds) {
    const fs::path dir = g_folder / "interleaved";
    fs::remove_all(dir);
    fs::create_directories(dir);
    CBallotResultsFile file(ExampleHeader(), (dir / "election").string() + "/", (dir / "medium").string() + "/");
    file.Open(CRedundantRecordFile::modeCreateFile);
    const std::string bytes(StoredBallotSize(), 'x');
    int fds[2];
    for (int c = 0; c < 2; ++c)
        fds[c] = open((dir / ("copy" + std::to_string(c))).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::vector<double> append, plain;
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        // One sample covers the write and fsync of both files, to match an append that goes to
        // both copies. A failure ends the measurement with a ratio of 0.
        for (int fd : fds)
            if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0)
                return 0;
        plain.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        CBallotRecord ballot = MakeBallot(i);
        // The clock restarts after the ballot is built, so only the append is sampled.
        start = Clock::now();
        file.AppendBallot(ballot);
        append.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    for (int fd : fds)
        close(fd);
    // Partially reorders the vector and takes the element at index size / 2: with 2000 samples
    // that is index 1000, the upper of the two middle values. The vector must not be empty, so
    // rounds has to be at least 1.
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // A result of 1.5 means the typical append took half as long again as the two plain writes.
    return median(append) / median(plain);
}

}  // namespace

int main(int argc, char** argv) {
    g_folder = benchsupport::MakeTemporaryFolder(MARVESSA_ARTIFACTS_DIR, "bench-records");
    if (g_folder.empty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchsupport::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.Ratio("AppendBallot", "TwoPlainFilesWithFsync");
    if (ratio > 0)
        std::cout << "ratio AppendBallot / TwoPlainFilesWithFsync = " << ratio << " (aim: at most 1.5)\n";
    std::cout << "ratio of medians, interleaved over 2000 rounds = " << InterleavedMedianRatio(2000) << "\n";
    fs::remove_all(g_folder);
    return 0;
}
