// Usage: marvessa_screenrender <build folder> <output folder> <description.json>...
// Pictures every screen and dialog of castwell, rollwright and passforge on
// each sample at 1024 x 768, as PNG with a JSON list of the texts drawn.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScreenRender.h"
#include "platform/qt/FontSubstitutions.h"

namespace {

// The offscreen platform on a kiosk's screen: 1024 x 768 at 96 dots per inch.
std::string KioskScreenConfig() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("screenrender-kiosk-" + std::to_string(getpid()) + ".json");
    std::ofstream(path) << R"({ "synchronousWindowSystemEvents": false, "windowFrameMargins": false,
  "screens": [ { "name": "kiosk", "x": 0, "y": 0, "width": 1024, "height": 768,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";
    return path.string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <build folder> <output folder> <description.json>...\n", argv[0]);
        return 2;
    }
    const std::string config = KioskScreenConfig();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    InstallFontSubstitutions();
    QApplication app(argc, argv);
    std::filesystem::remove(config);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        try {
            const auto files = screenrender::RenderSample({argv[1], argv[2], argv[i]});
            std::printf("%s: %zu files\n", argv[i], files.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
