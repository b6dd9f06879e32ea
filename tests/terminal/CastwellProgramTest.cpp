// The terminal started as a process: its demonstration build castwell-demo,
// which starts as castwell does and whose script answers the boxes that no one
// can touch offscreen.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TerminalFixture.h"

using namespace terminaltest;

namespace {

// Runs castwell-demo in work until its script has answered the fatal-error box;
// ZTK.err's lines without their times.
std::vector<std::string> RunToTheFatalBox(const testsupport::TempDir& work, const std::string& shot) {
    {
        std::ofstream script(work / "script");
        script << "wait 300\nshot " << shot << "\npress OK\n";
    }
    const std::string command = "cd '" + work.path().string() + "' && QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                MARVESSA_BINARY_DIR + "/tools/demo/castwell-demo' --script script --shots '" +
                                testsupport::ArtifactPath("").string() + "' -Embedding > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFileBytes(work / "out.txt");
    std::vector<std::string> lines;
    std::istringstream log(testsupport::ReadFileBytes(work / "ZTK.err"));
    const std::regex time(R"(\d\d/\d\d/\d\d \d\d:\d\d\.\d\d - )");
    for (std::string line; std::getline(log, line);) {
        EXPECT_TRUE(std::regex_search(line, time, std::regex_constants::match_continuous)) << line;
        lines.push_back(line.substr(std::min<std::size_t>(line.size(), 20)));
    }
    return lines;
}

}  // namespace

// Without its settings (only Shutdown 0), or with a damaged settings file, the
// terminal logs why, naming the first setting it misses or the file, shows the
// fatal-error box and ends without shutting anything down, its settings file
// as it was. The box is answered by the demonstration script, which also
// saves it.
TEST(CastwellProgramTest, WithoutSettingsItLogsShowsTheFatalBoxAndEnds) {
    testsupport::ScopedRegistryRoot registry;
    const std::filesystem::path file = registry.path() / "HKEY_LOCAL_MACHINE.json";
    {
        testsupport::TempDir work;
        SetDword(kProductKey, "Shutdown", 0);
        const std::filesystem::path box = testsupport::ArtifactPath("castwell-fatal-box.png");
        std::filesystem::remove(box);
        const std::string store = testsupport::ReadFileBytes(file);
        EXPECT_EQ(RunToTheFatalBox(work, "castwell-fatal-box"),
                  std::vector<std::string>{"Error loading registry data: #2 - the setting SysDir is missing"});
        EXPECT_EQ(testsupport::ReadFileBytes(file), store);
        EXPECT_TRUE(std::filesystem::exists(box));
    }
    {
        testsupport::TempDir work;
        testsupport::WriteFileBytes(file, R"({"Software\\Quorvane\\Marvessa": {"Shutdown": )");
        const std::string damaged = " because the settings file " + file.string() + " is damaged";
        EXPECT_EQ(RunToTheFatalBox(work, "castwell-fatal-box-damaged-settings"),
                  (std::vector<std::string>{
                      "Error loading registry data: #1015 - the settings file " + file.string() + " is damaged",
                      "Error reading the shutdown setting: Failed to open registry entry Software\\Quorvane\\Marvessa" +
                          damaged}));
        EXPECT_EQ(testsupport::ReadFileBytes(file), R"({"Software\\Quorvane\\Marvessa": {"Shutdown": )");
    }
}
