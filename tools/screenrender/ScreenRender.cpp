/*
 * Loads one election and runs the three program tours on it in turn, each in its own subfolder of
 * one work folder and all writing through one capture. A tour's exception is caught and its text
 * kept so that the next tour still runs. The file list is returned when no tour failed; otherwise
 * the joined texts are thrown after the last tour.
 */
#include "ScreenRender.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "Description.h"
#include "PassforgeTour.h"
#include "ScreenCapture.h"
#include "StationTour.h"
#include "TerminalTour.h"
#include "WorkFolder.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"

namespace fs = std::filesystem;

namespace screenrender {

std::vector<std::string> RenderSample(const Options& options) {
    CWorkFolder work;
    const electiongen::Election election = electiongen::LoadDescription(options.description);
    // The file name without folder and extension: "in/town.json" gives "town", used both as the
    // output subfolder and as the sample's name.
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
    // Reached after a failed tour too, since the loop has caught its exception, so the presenter
    // does not outlast the tours.
    SetMessageBoxPresenter({});
    if (!failures.empty())
        throw std::runtime_error(failures);
    return capture.Written();
}

}  // namespace screenrender
