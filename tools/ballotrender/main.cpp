// Usage: marvessa_ballotrender <system folder> <output folder> <description.json>...
// Writes every page of every ballot of each sample as PNG and JSON.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "BallotRender.h"
#include "platform/qt/FontSubstitutions.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <system folder> <output folder> <description.json>...\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InstallFontSubstitutions();
    QApplication app(argc, argv);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        try {
            const auto files = ballotrender::RenderSample({argv[1], argv[2], argv[i]});
            std::printf("%s: %zu files\n", argv[i], files.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
