// The terminal started as a process: its demonstration build castwell-demo,
// which starts as castwell does and whose script answers the boxes that no one
// can touch offscreen.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

#include "TerminalFixture.h"

using namespace terminaltest;

// Without its settings (only Shutdown 0) the terminal logs why, shows the
// fatal-error box and ends without shutting anything down. The box is
// answered by the demonstration script, which also saves it.
TEST(CastwellProgramTest, WithoutSettingsItLogsShowsTheFatalBoxAndEnds) {
    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir work;
    SetDword(kProductKey, "Shutdown", 0);
    const std::filesystem::path box = testsupport::ArtifactPath("castwell-fatal-box.png");
    std::filesystem::remove(box);
    {
        std::ofstream script(work / "script");
        script << "wait 300\nshot castwell-fatal-box\npress OK\n";
    }
    const std::string command = "cd '" + work.path().string() + "' && QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                MARVESSA_BINARY_DIR + "/tools/demo/castwell-demo' --script script --shots '" +
                                box.parent_path().string() + "' -Embedding > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFileBytes(work / "out.txt");
    const std::string log = testsupport::ReadFileBytes(work / "ZTK.err");
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d\.\d\d - Error loading registry data: #2\n)")))
        << log;
    EXPECT_TRUE(std::filesystem::exists(box));
}
