/*
 * Prepares what a benchmark program needs and compares the measured code with a baseline.
 * CElectionFolders fills a temporary root and points the settings at it through the environment,
 * and BuildElection then drives the real build dialog on those folders. RunInterleaved passes its
 * runs to a CRatioReporter, which gathers seconds per iteration as they are reported, so
 * PrintRatio has figures only after RunInterleaved has returned.
 */
#include "bench/support/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Description.h"
#include "DownloadWriter.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"
#include "platform/qt/FontSubstitutions.h"

namespace benchsupport {

CHeadlessApplication::OffscreenPlatform::OffscreenPlatform() {
    // The last argument 0 keeps a value already in the environment, so starting the program with
    // QT_QPA_PLATFORM=xcb still shows real windows.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallFontSubstitutions();
}

CHeadlessApplication::CHeadlessApplication(int& argc, char** argv) : m_app(argc, argv) {
    // The answer is IDOK whatever buttons the box offers, so code that compares it with IDYES or
    // IDRETRY takes its other branch.
    SetMessageBoxPresenter([](const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });
}

fs::path MakeTemporaryFolder(const fs::path& parent, const std::string& prefix) {
    std::error_code ignored;
    // The error is dropped because a parent that could not be made also makes mkdtemp fail below,
    // which gives the empty path.
    fs::create_directories(parent, ignored);
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern must be writable and afterwards holds the
    // name of the folder made.
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

std::string FolderOf(const fs::path& path) {
    return path.string() + "/";
}

electiongen::Election LoadLargeSample() {
    return electiongen::LoadDescription((fs::path(MARVESSA_SOURCE_DIR) / "tools/elections/large.json").string());
}

void WriteLargeSampleDownload(const fs::path& file) {
    electiongen::WriteDownloadFile(file.string(), LoadLargeSample(), 3);
}

CElectionFolders::CElectionFolders(const std::string& prefix) : m_root(MakeTemporaryFolder("/tmp", prefix)) {
    // Leaves before the environment is touched, so callers must ask IsReady before they use the
    // folders.
    if (m_root.empty())
        return;
    // The variable holds for the whole process, so two of these objects alive at once would share
    // the later one's settings.
    setenv("MARVESSA_REGISTRY", (m_root / "registry").c_str(), 1);
    fs::create_directories(System());
    fs::create_directories(Media());
    // The system folder lies beside the artifacts folder: /b/artifacts gives /b/system. A missing
    // file throws here, before any benchmark has started.
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_ARTIFACTS_DIR).parent_path() / "system" / name, System() / name);
    WriteLargeSampleDownload(Media() / "election.dld");
}

CElectionFolders::~CElectionFolders() {
    if (!m_root.empty())
        fs::remove_all(m_root);
}

bool BuildElection(const CElectionFolders& folders, const std::string& electionFolder, CElectionHeader* header) {
    CElectionDoc doc;
    doc.SetSystemFolder(FolderOf(folders.System()));
    doc.SetMediaFolder(FolderOf(folders.Media()));
    // Unlike the two folders above, this one is passed on as given, so the caller supplies the
    // trailing slash.
    doc.SetElectionFolder(electionFolder);
    CBuildElectionDlg dialog(doc);
    if (dialog.DoModal() != IDOK)
        return false;
    // With a header asked for, a build that worked still gives false when the header cannot be
    // read.
    return !header || doc.ReadElectionHeader(*header);
}

CElectionHeader ExampleHeader() {
    CElectionHeader header;
    header.systemCode = "ZTK";
    header.ElectionID = 12;
    header.Description = "General";
    header.VoteCenterKey = 3;
    header.VoteCenterLabel = "North 7";
    header.CounterBatchKey = 41;
    header.CounterBatchId = 1;
    header.DownloadVersion = 2;
    header.pollStatus = 5;
    return header;
}

void CRatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Repetitions also bring aggregate rows such as mean and median, which would count the
        // same runs twice. The time is the total over all iterations: 2 s over 1000 iterations is
        // kept as 0.002. The function name leaves out benchmark arguments, so runs of one function
        // with different arguments share a list.
        if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
            m_seconds[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                            static_cast<double>(run.iterations));
    }
}

double CRatioReporter::Median(const std::string& name) const {
    const auto found = m_seconds.find(name);
    if (found == m_seconds.end() || found->second.empty())
        return 0;
    // Sorts a copy, as the method is const and the list keeps the order of the runs.
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    // Times 1, 2, 3 give times[1] = 2; times 1, 2, 3, 10 give (2 + 3) / 2 = 2.5.
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

double CRatioReporter::Ratio(const std::string& measured, const std::string& baseline) const {
    const double m = Median(measured);
    const double b = Median(baseline);
    if (m <= 0 || b <= 0)
        return 0;
    return m / b;
}

void CRatioReporter::PrintRatio(const std::string& what, const std::string& measured, const std::string& againstWhat,
                                const std::string& baseline, double aim) const {
    const double ratio = Ratio(measured, baseline);
    if (ratio <= 0) {
        std::printf("%s: not measured\n", what.c_str());
        return;
    }
    // A ratio above 0 means that measured has at least one run, so find cannot miss here. The
    // count printed is that of measured, not of the baseline.
    const auto runs = m_seconds.find(measured)->second.size();
    std::printf("%s: %.2f x %s (aim: at most %.1f; medians of %zu interleaved runs)\n", what.c_str(), ratio,
                againstWhat.c_str(), aim, runs);
}

void RunInterleaved(int& argc, char** argv, int repetitions, CRatioReporter& reporter) {
    std::vector<std::string> flags = {argv[0], "--benchmark_repetitions=" + std::to_string(repetitions),
                                      "--benchmark_enable_random_interleaving=true"};
    for (int a = 1; a < argc; ++a)
        flags.emplace_back(argv[a]);
    // These pointers lead into the strings of flags, so flags must neither grow nor go away until
    // the benchmarks are done.
    std::vector<char*> args;
    for (std::string& flag : flags)
        args.push_back(flag.data());
    int count = static_cast<int>(args.size());
    // Added after count was taken, so that the closing null is not counted, just as in main's
    // argv.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace benchsupport
