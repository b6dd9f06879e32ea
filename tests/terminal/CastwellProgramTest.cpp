// The castwell program itself, started as a process.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

#include "TerminalFixture.h"

using namespace terminaltest;

// Without its settings (only Shutdown 0) the terminal logs why, shows the
// fatal-error box and ends without shutting anything down. The box is
// answered by a script, which also saves it.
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
    const std::string command = "cd '" + work.path().string() + "' && CASTWELL_SCRIPT=script CASTWELL_SHOTS='" +
                                box.parent_path().string() + "' QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                MARVESSA_BINARY_DIR + "/terminal/castwell' -Embedding > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFileBytes(work / "out.txt");
    const std::string log = testsupport::ReadFileBytes(work / "ZTK.err");
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d\.\d\d - Error loading registry data: #2\n)")))
        << log;
    EXPECT_TRUE(std::filesystem::exists(box));
}
