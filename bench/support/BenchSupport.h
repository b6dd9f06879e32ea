#pragma once
// What the benchmarks set up the same way: a headless Qt application, a
// temporary root with its own settings, a system folder copied from the build,
// a medium holding the large sample election's download, the example results
// file header, and a reporter that keeps each benchmark's time per iteration
// so that a program can print its ratio against the baseline it ran.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Election.h"
#include "election/ElectionHeader.h"

namespace benchsupport {

namespace fs = std::filesystem;

// Qt on the offscreen platform (unless one is set already); message boxes
// print their text to stderr and answer OK, as no one is there to press it.
class CHeadlessApplication {
public:
    CHeadlessApplication(int& argc, char** argv);

private:
    // The offscreen platform and the programs' font configuration.
    struct OffscreenPlatform {
        OffscreenPlatform();
    };
    OffscreenPlatform m_platform;  // before m_app: both are read when it is made
    QApplication m_app;
};

// A fresh folder named prefix-XXXXXX inside parent (made if missing); empty on failure.
fs::path MakeTemporaryFolder(const fs::path& parent, const std::string& prefix);

// The path as the product's folder settings take it: with a trailing slash.
std::string FolderOf(const fs::path& path);

// The large sample election as the host describes it, and its download file.
electiongen::Election LoadLargeSample();
void WriteLargeSampleDownload(const fs::path& file);

// A temporary root for one benchmark program: root/registry holds its
// settings, root/system the system files copied from the build, root/media the
// large sample's download. Removed with everything below it when it goes.
class CElectionFolders {
public:
    explicit CElectionFolders(const std::string& prefix);
    ~CElectionFolders();
    CElectionFolders(const CElectionFolders&) = delete;
    CElectionFolders& operator=(const CElectionFolders&) = delete;

    bool IsReady() const { return !m_root.empty(); }
    const fs::path& Root() const { return m_root; }
    fs::path System() const { return m_root / "system"; }
    fs::path Media() const { return m_root / "media"; }

private:
    fs::path m_root;
};

// Builds the election from the download on the media into electionFolder, as
// Build Election does; fills header from the medium when asked. False when the
// build fails.
bool BuildElection(const CElectionFolders& folders, const std::string& electionFolder,
                   CElectionHeader* header = nullptr);

// The header of the results files the record benchmarks write.
CElectionHeader ExampleHeader();

// Keeps the real time per iteration of every run (every repetition) of every
// benchmark that ran without an error, by its function name.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The median of measured's runs over the median of baseline's, per
    // iteration; 0 when either did not run.
    double Ratio(const std::string& measured, const std::string& baseline) const;
    // Prints "<what>: <ratio> x <baseline> (aim: at most <aim>)" with the
    // number of runs the medians took.
    void PrintRatio(const std::string& what, const std::string& measured, const std::string& againstWhat,
                    const std::string& baseline, double aim) const;

private:
    double Median(const std::string& name) const;
    std::map<std::string, std::vector<double>> m_seconds;
};

// Runs the registered benchmarks with each one's repetitions interleaved in
// random order with the others', so that a load that comes and goes on the
// machine falls on the measured code and its baseline alike and the ratio of
// medians holds still from one run of the program to the next. Flags on the
// command line come after these and win.
void RunInterleaved(int& argc, char** argv, int repetitions, CRatioReporter& reporter);

}  // namespace benchsupport
