#include "ScreenRender.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "Description.h"
#include "PassforgeTour.h"
#include "ScreenCapture.h"
#include "StationTour.h"
#include "TerminalTour.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"

namespace fs = std::filesystem;

namespace screenrender {
namespace {

// A folder of its own for one sample, removed afterwards.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "screenrender.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a work folder");
        m_path = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

std::vector<std::string> RenderSample(const Options& options) {
    WorkFolder work;
    const electiongen::Election election = electiongen::LoadDescription(options.description);
    const std::string sample = fs::path(options.description).stem().string();
    CScreenCapture capture(fs::path(options.outputFolder) / sample, sample);
    // Messages show as the programs show them, in the pictures.
    InstallQtMessageBoxPresenter();
    // A program's tour that fails leaves the others to be pictured.
    const std::function<void()> tours[] = {
        [&] { TourTerminal(election, options.buildFolder, work.path() / "castwell", capture); },
        [&] { TourStation(election, options.buildFolder, work.path() / "rollwright", capture); },
        [&] { TourPassforge(election, work.path() / "passforge", capture); },
    };
    std::string failures;
    for (const auto& tour : tours) {
        try {
            tour();
        } catch (const std::exception& e) {
            failures += (failures.empty() ? "" : "; ") + std::string(e.what());
        }
    }
    SetMessageBoxPresenter({});
    if (!failures.empty())
        throw std::runtime_error(failures);
    return capture.Written();
}

}  // namespace screenrender
