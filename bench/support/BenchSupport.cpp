#include "bench/support/BenchSupport.h"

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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallFontSubstitutions();
}

CHeadlessApplication::CHeadlessApplication(int& argc, char** argv) : m_app(argc, argv) {
    SetMessageBoxPresenter([](const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });
}

fs::path MakeTemporaryFolder(const fs::path& parent, const std::string& prefix) {
    std::error_code ignored;
    fs::create_directories(parent, ignored);
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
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
    if (m_root.empty())
        return;
    setenv("MARVESSA_REGISTRY", (m_root / "registry").c_str(), 1);
    fs::create_directories(System());
    fs::create_directories(Media());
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
    doc.SetElectionFolder(electionFolder);
    CBuildElectionDlg dialog(doc);
    if (dialog.DoModal() != IDOK)
        return false;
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
        if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
            m_seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
}

double CRatioReporter::Ratio(const std::string& measured, const std::string& baseline) const {
    const auto m = m_seconds.find(measured);
    const auto b = m_seconds.find(baseline);
    if (m == m_seconds.end() || b == m_seconds.end() || m->second <= 0 || b->second <= 0)
        return 0;
    return m->second / b->second;
}

}  // namespace benchsupport
