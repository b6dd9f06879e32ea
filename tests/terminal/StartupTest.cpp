// Start-up, the error log and the one shutdown path.

#include <QImage>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "TerminalFixture.h"
#include "terminal/ClosedPollView.h"
#include "TerminalBuildConfig.h"
#include "terminal/SystemShutdown.h"

using namespace terminaltest;

namespace {

const std::string kFatalBox = CCastwellApp::kFatalErrorText;

struct StartupCase {
    const char* name;
    std::function<void(ReaderCalls&, const testsupport::TempDir&)> breakIt;
    std::string error;
};

using StartupTest = TerminalTest;

}  // namespace

TEST_F(StartupTest, StartsClosedWithFoldersAndWritesBackThePrinterSettings) {
    SetString(kProductKey, "MainDir", work.folder() + "main/");  // with or without the '/': the same folder
    TestApp& app = Started();
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);
    EXPECT_EQ(app.GetSystemFolder(), work.folder() + "system/");
    EXPECT_EQ(app.GetMainFolder(), work.folder() + "main/");
    EXPECT_EQ(app.GetElectionFolder(), work.folder() + "main/Castwell/");
    EXPECT_EQ(app.GetMediaRoot(), work.folder() + "media/");
    EXPECT_EQ(app.GetProtectedCount(), 41);
    EXPECT_EQ(reader.Count("OpenVekHandler"), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ErrorLog(), "");

    // The missing printer settings are written back: an empty string, and byte 1.
    EXPECT_EQ(GetValue(kProductKey, "PrinterComPort"), (std::pair<DWORD, std::vector<std::uint8_t>>{REG_SZ, {}}));
    EXPECT_EQ(GetValue(kProductKey, "PrintReverse"), (std::pair<DWORD, std::vector<std::uint8_t>>{REG_BINARY, {1}}));
    EXPECT_EQ(app.GetPrinterPort(), "");
    EXPECT_EQ(app.GetPrintReverse(), 1);

    // The closed screen: the protected counter and the closed text.
    auto* view = dynamic_cast<CClosedPollView*>(app.GetMainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ControlText(CClosedPollView::IDC_CLOSED_TEXT), "This Castwell is Closed");
    EXPECT_EQ(view->ControlText(CClosedPollView::IDC_PROTECTED_COUNT), "00000041");
    app.GetMainFrame()->resize(1024, 768);
    EXPECT_TRUE(app.GetMainFrame()->grab().save(
        QString::fromStdString(testsupport::ArtifactPath("castwell-closed.png").string())));

    // Exit with Shutdown 0 ends the program and closes the reader.
    SetDword(kProductKey, "Shutdown", 0);
    app.OnAppExit();
    EXPECT_EQ(programExits, 1);
    EXPECT_EQ(shutdowns, 0);
    app.ExitInstance();
    EXPECT_EQ(reader.Count("CloseVekHandler"), 1);
}

TEST_F(StartupTest, KeepsStoredPrinterSettingsAndOpensTheReaderlessMode) {
    SetString(kProductKey, "PrinterComPort", "/dev/null");
    SetValue(kProductKey, "PrintReverse", REG_BINARY, {0});
    SetString(kProductKey, "CardComPort", "NULL");
    TestApp& app = Started();
    EXPECT_EQ(app.GetPrinterPort(), "/dev/null");
    EXPECT_EQ(app.GetPrintReverse(), 0);
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);
}

TEST_F(StartupTest, EveryStartupFailureIsLoggedShownAndTakesTheShutdownPath) {
    const std::string missing = "Error loading registry data: #2";
    const std::vector<StartupCase> cases = {
        {"SysDir", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "SysDir"); }, missing},
        {"MainDir", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "MainDir"); }, missing},
        {"DefDir", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "DefDir"); }, missing},
        {"CardComPort", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "CardComPort"); }, missing},
        {"ProtCounter", [](ReaderCalls&, const auto&) { DeleteValue(kTerminalKey, "ProtCounter"); }, missing},
        {"sub-key",
         [](ReaderCalls&, const auto&) {
             // No "Vurododazu Castwell" at all: take it out of the store's file.
             const auto file = std::filesystem::path(RegistryRootFolder()) / "HKEY_LOCAL_MACHINE.json";
             nlohmann::json hive = nlohmann::json::parse(testsupport::ReadFileBytes(file));
             ASSERT_EQ(hive.erase(kTerminalKey), 1u);
             testsupport::WriteFileBytes(file, hive.dump());
         },
         missing},
        {"long DefDir", [](ReaderCalls&, const auto&) { SetString(kProductKey, "DefDir", std::string(299, 'd')); },
         "Error loading registry data: #234"},
        {"com1", [](ReaderCalls&, const auto&) { SetString(kProductKey, "CardComPort", "com1"); },
         "Invalid card reader port"},
        {"COM5", [](ReaderCalls&, const auto&) { SetString(kProductKey, "CardComPort", "COM5"); },
         "Invalid card reader port"},
        {"reader", [](ReaderCalls& r, const auto&) { r.Force("OpenVekHandler", -200); },
         "Error opening card reader communications"},
        {"hand.bmp", [](ReaderCalls&, const auto& work) { std::filesystem::remove(work / "hand.bmp"); },
         "Error loading bitmap resources"},
    };
    for (bool shutdownZero : {false, true}) {
        for (const StartupCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shutdownZero ? ", Shutdown 0" : ", Shutdown missing"));
            // A fresh store, log and reader for each case.
            testsupport::ScopedRegistryRoot fresh;
            WriteSettings();
            PutHandBitmap();
            std::filesystem::remove(work / "ZTK.err");
            boxes.clear();
            shutdowns = programExits = 0;
            ReaderCalls caseReader;
            SetCardCalls(&caseReader);
            if (shutdownZero)
                SetDword(kProductKey, "Shutdown", 0);
            c.breakIt(caseReader, work);

            EXPECT_FALSE(MakeApp().InitInstance(false));
            EXPECT_EQ(app->GetLastError(), c.error);
            EXPECT_EQ(ErrorLog(), "03/07/02 14:05.09 - " + c.error + "\n");
            EXPECT_EQ(boxes, std::vector<std::string>{kFatalBox});
            EXPECT_EQ(shutdowns, shutdownZero ? 0 : 1);
            EXPECT_EQ(programExits, shutdownZero ? 1 : 0);
            app.reset();
            SetCardCalls(&reader);
        }
    }
}

TEST_F(StartupTest, ARefusedShutdownIsLoggedAndShownWithItsCode) {
    TestApp& app = Started();
    shutdownRefusal = 13;
    app.OnAppExit();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(app.GetLastError(), "Error Exiting Operating System #13");
    EXPECT_EQ(ErrorLog(), "03/07/02 14:05.09 - Error Exiting Operating System #13\n");
    EXPECT_EQ(boxes, std::vector<std::string>{kFatalBox});
    EXPECT_EQ(programExits, 0);
}

TEST_F(StartupTest, WithoutAReadableProductKeyTheProgramEndsWithoutShuttingDown) {
    TestApp& app = Started();
    testsupport::WriteFileBytes(registry.path() / "HKEY_LOCAL_MACHINE.json", "{ not json");
    app.OnAppExit();
    EXPECT_EQ(shutdowns, 0);
    EXPECT_EQ(programExits, 1);
    EXPECT_EQ(ErrorLog().rfind("03/07/02 14:05.09 - Error reading the shutdown setting: ", 0), 0u) << ErrorLog();
}

TEST_F(StartupTest, AStartupFailureWithAnUnwritableLogIsStillShownAndShutsDown) {
    DeleteValue(kProductKey, "SysDir");
    TestApp& app = MakeApp();
    app.SetWorkingFolder(work.folder() + "no-such-folder");
    EXPECT_FALSE(app.InitInstance(false));
    EXPECT_EQ(app.GetLastError(), "Error loading registry data: #2");
    EXPECT_EQ(boxes, std::vector<std::string>{kFatalBox});
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(StartupTest, ErrorLogLinesAppendAndAnUnwritableLogStopsNothing) {
    TestApp& app = Started();
    app.LogAppError("Invalid card reader port");
    app.LogAppError("second");
    EXPECT_EQ(ErrorLog(), "03/07/02 14:05.09 - Invalid card reader port\n03/07/02 14:05.09 - second\n");

    app.SetWorkingFolder(work.folder() + "no-such-folder");
    app.ReportFatalError("Error clearing passlet.");
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);
    EXPECT_EQ(app.GetLastError(), "Error clearing passlet.");
}

TEST_F(StartupTest, TheSplashIsLeftOutForTheEmbeddingAndAutomationSwitches) {
    const std::vector<std::pair<QStringList, bool>> cases = {
        {{"castwell"}, true},
        {{"castwell", "-Embedding"}, false},
        {{"castwell", "/embedding"}, false},
        {{"castwell", "-Automation"}, false},
        {{"castwell", "Embedding"}, true},
    };
    for (const auto& [arguments, splash] : cases)
        EXPECT_EQ(CCastwellApp::ShowSplashFromCommandLine(arguments), splash) << arguments.join(' ').toStdString();
}

TEST_F(StartupTest, TheProtectedCounterGrowsByOneAndSurvivesARestart) {
    TestApp& app = Started();
    EXPECT_EQ(app.IncrementProtectedCounter(), 42);
    EXPECT_EQ(app.IncrementProtectedCounter(), 43);
    EXPECT_EQ(GetValue(kTerminalKey, "ProtCounter").second, (std::vector<std::uint8_t>{43, 0, 0, 0}));
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);

    CCastwellApp reader2;
    ASSERT_TRUE(reader2.LoadRegistrySettings());
    EXPECT_EQ(reader2.GetProtectedCount(), 43);
}

TEST_F(StartupTest, AFailedCounterWriteIsAFatalErrorWithItsCode) {
    TestApp& app = Started();
    // A store that cannot be understood refuses every change.
    testsupport::WriteFileBytes(registry.path() / "HKEY_LOCAL_MACHINE.json", "{ not json");
    app.IncrementProtectedCounter();
    EXPECT_EQ(app.GetLastError(), "Error incrementing the protected counter #1015");
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);
    EXPECT_EQ(reader.Count("EjectCard"), 1);
}

TEST(SystemShutdownTest, TheCommandRunsWithoutAShellAndARefusalCarriesItsCode) {
    // The build's command (by default "systemctl poweroff"), split at blanks.
    std::string joined;
    for (const std::string& word : SystemShutdownCommand())
        joined += (joined.empty() ? "" : " ") + word;
    EXPECT_EQ(joined, MARVESSA_SHUTDOWN_COMMAND);
    EXPECT_EQ(RunSystemShutdown({"true"}), 0);
    EXPECT_EQ(RunSystemShutdown({"false"}), 1);
    EXPECT_EQ(RunSystemShutdown({"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(RunSystemShutdown({"no-such-shutdown-command"}), ENOENT);
    EXPECT_EQ(RunSystemShutdown({"true; false"}), ENOENT);  // one program name, never a shell line
}
