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

// The one text a fatal-error box shows whatever the cause. It is held as a std::string so that the
// tests can put it in the vector they compare with boxes.
const std::string kFatalBox = CCastwellApp::kFatalErrorText;

// One way to spoil a start. The test that walks the table first writes good settings, then calls
// breakIt, then expects InitInstance to fail with error.
struct StartupCase {
    const char* name;
    // Receives the case's own reader and the work folder, so a case can force a reader call to
    // fail or remove a file. The cases that spoil a setting ignore both and change the store
    // instead.
    std::function<void(ReaderCalls&, const testsupport::TempDir&)> breakIt;
    // The expected message, except for the two markers "damaged ProtCounter" and "damaged file".
    // The loop swaps those for the full text, because that text names the settings file and its
    // path is only known once the case's store exists.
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
    // An ASSERT, since the next lines use the pointer and a null one would crash the whole run.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ControlText(CClosedPollView::IDC_CLOSED_TEXT), "This Castwell is Closed");
    // The count is padded with zeros to eight digits, so 41 becomes 00000041. A longer count is
    // not cut, as the test with ten digits further down shows.
    EXPECT_EQ(view->ControlText(CClosedPollView::IDC_PROTECTED_COUNT), "00000041");
    app.GetMainFrame()->resize(1024, 768);
    EXPECT_TRUE(app.GetMainFrame()->grab().save(
        QString::fromStdString(testsupport::ArtifactPath("castwell-closed.png").string())));

    // Exit with Shutdown 0 ends the program and closes the reader.
    SetDword(kProductKey, "Shutdown", 0);
    // Shutdown was stored after the start and still decides the outcome, so the setting is read at
    // exit and not kept from start-up.
    app.OnAppExit();
    EXPECT_EQ(programExits, 1);
    EXPECT_EQ(shutdowns, 0);
    // The exit above is only counted by the fixture and the test runs on, so ExitInstance has to
    // be called by hand before the closing of the reader can be checked.
    app.ExitInstance();
    EXPECT_EQ(reader.Count("CloseVekHandler"), 1);
}

TEST_F(StartupTest, KeepsStoredPrinterSettingsAndOpensTheReaderlessMode) {
    SetString(kProductKey, "PrinterComPort", "/dev/null");
    // A 0 differs from the default of 1, so the check below would notice if the default replaced a
    // stored value.
    SetValue(kProductKey, "PrintReverse", REG_BINARY, {0});
    // The word NULL is accepted as a port name, unlike com1 and COM5 in the table of failures.
    SetString(kProductKey, "CardComPort", "NULL");
    TestApp& app = Started();
    EXPECT_EQ(app.GetPrinterPort(), "/dev/null");
    EXPECT_EQ(app.GetPrintReverse(), 0);
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);
}

// Every refused start: the fatal-error box keeps its text, while the last
// error (the error details) and ZTK.err carry the cause, naming the setting;
// and the settings file is left byte for byte as it was, though a start that
// goes through writes the printer settings' defaults into it.
TEST_F(StartupTest, EveryStartupFailureIsLoggedShownAndTakesTheShutdownPath) {
    const std::string loading = "Error loading registry data: ";
    // A function rather than a fixed path: each case has its own registry root, and the folder
    // must be looked up anew at every call.
    const auto storeFile = [] { return std::filesystem::path(RegistryRootFolder()) / "HKEY_LOCAL_MACHINE.json"; };
    // The store's file with one value's JSON replaced.
    const auto storeValue = [storeFile](const std::string& key, const std::string& name, const char* json) {
        // The ordered type keeps the keys in their stored order, which the plain json type would
        // sort. The new value is given as JSON text, so it may be one that the typed setters
        // cannot express.
        nlohmann::ordered_json hive = nlohmann::ordered_json::parse(testsupport::ReadFileBytes(storeFile()));
        hive[key][name] = nlohmann::ordered_json::parse(json);
        testsupport::WriteFileBytes(storeFile(), hive.dump(2));
    };
    // The number after # goes with the kind of failure: 2 for something missing, 234 for too long,
    // 1629 for the wrong type, 13 for the wrong size and 1015 for damage. Failures outside the
    // settings carry no number.
    const std::vector<StartupCase> cases = {
        {"SysDir", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "SysDir"); },
         loading + "#2 - the setting SysDir is missing"},
        {"MainDir", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "MainDir"); },
         loading + "#2 - the setting MainDir is missing"},
        {"DefDir", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "DefDir"); },
         loading + "#2 - the setting DefDir is missing"},
        {"CardComPort", [](ReaderCalls&, const auto&) { DeleteValue(kProductKey, "CardComPort"); },
         loading + "#2 - the setting CardComPort is missing"},
        {"ProtCounter", [](ReaderCalls&, const auto&) { DeleteValue(kTerminalKey, "ProtCounter"); },
         loading + "#2 - the setting ProtCounter is missing"},
        {"sub-key",
         [storeFile](ReaderCalls&, const auto&) {
             // No "Vurododazu Castwell" at all: take it out of the store's file.
             nlohmann::json hive = nlohmann::json::parse(testsupport::ReadFileBytes(storeFile()));
             // Erase returns how many keys it removed, so 1 proves that the key was there to take
             // out. A failed ASSERT leaves only this lambda, and the loop goes on with the case.
             ASSERT_EQ(hive.erase(kTerminalKey), 1u);
             testsupport::WriteFileBytes(storeFile(), hive.dump());
         },
         loading + "#2 - the key " + kTerminalKey + " is missing"},
        {"long DefDir", [](ReaderCalls&, const auto&) { SetString(kProductKey, "DefDir", std::string(299, 'd')); },
         loading + "#234 - the setting DefDir is longer than 255 characters"},
        {"ProtCounter \"abc\"", [](ReaderCalls&, const auto&) { SetString(kTerminalKey, "ProtCounter", "abc"); },
         loading + "#1629 - the setting ProtCounter is stored as a string, not as a DWORD"},
        {"ProtCounter of 2 bytes", [](ReaderCalls&, const auto&) { SetValue(kTerminalKey, "ProtCounter", REG_BINARY, {1, 2}); },
         loading + "#13 - the setting ProtCounter is 2 bytes long, not the 4 bytes of a DWORD"},
        {"ProtCounter 2^32",
         [storeValue](ReaderCalls&, const auto&) {
             // 4294967296 is one more than the largest DWORD, 4294967295. The JSON itself is
             // sound, so the error names this one setting and not the whole file.
             storeValue(kTerminalKey, "ProtCounter", R"({"type": "REG_DWORD", "data": 4294967296})");
         },
         "damaged ProtCounter"},
        {"SysDir as a DWORD", [](ReaderCalls&, const auto&) { SetDword(kProductKey, "SysDir", 7); },
         loading + "#1629 - the setting SysDir is stored as a DWORD, not as a string"},
        {"PrinterComPort as a DWORD", [](ReaderCalls&, const auto&) { SetDword(kProductKey, "PrinterComPort", 1); },
         loading + "#1629 - the setting PrinterComPort is stored as a DWORD, not as a string"},
        {"PrintReverse as a string", [](ReaderCalls&, const auto&) { SetString(kProductKey, "PrintReverse", "1"); },
         loading + "#1629 - the setting PrintReverse is stored as a string, not as binary data"},
        {"PrintReverse of 5 bytes",
         [](ReaderCalls&, const auto&) { SetValue(kProductKey, "PrintReverse", REG_BINARY, {1, 0, 0, 0, 0}); },
         loading + "#234 - the setting PrintReverse is longer than 4 bytes"},
        {"damaged settings file",
         [storeFile](ReaderCalls&, const auto&) {
             // Half of the text leaves the JSON object unclosed, so nothing in the store can be
             // read, and that includes Shutdown.
             const std::string text = testsupport::ReadFileBytes(storeFile());
             testsupport::WriteFileBytes(storeFile(), text.substr(0, text.size() / 2));
         },
         "damaged file"},
        {"com1", [](ReaderCalls&, const auto&) { SetString(kProductKey, "CardComPort", "com1"); },
         "Invalid card reader port"},
        {"COM5", [](ReaderCalls&, const auto&) { SetString(kProductKey, "CardComPort", "COM5"); },
         "Invalid card reader port"},
        {"reader", [](ReaderCalls& r, const auto&) { r.Force("OpenVekHandler", -200); },
         "Error opening card reader communications"},
        {"hand.bmp", [](ReaderCalls&, const auto& work) { std::filesystem::remove(work / "hand.bmp"); },
         "Error loading bitmap resources"},
    };
    // Every case runs twice, because Shutdown decides how a refused start ends: a missing value
    // shuts the computer down, while 0 only ends the program.
    for (bool shutdownZero : {false, true}) {
        for (const StartupCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shutdownZero ? ", Shutdown 0" : ", Shutdown missing"));
            // A fresh store, log and reader for each case.
            testsupport::ScopedRegistryRoot fresh;
            WriteSettings();
            // The work folder is shared by all cases and the hand.bmp case deletes this file, so
            // it is put back for the next pass. The log is removed for the same reason, as its
            // lines append.
            PutHandBitmap();
            std::filesystem::remove(work / "ZTK.err");
            boxes.clear();
            shutdowns = programExits = 0;
            ReaderCalls caseReader;
            SetCardCalls(&caseReader);
            // This must come before breakIt: once a case has damaged the file, the store refuses
            // changes and the value could not be written.
            if (shutdownZero)
                SetDword(kProductKey, "Shutdown", 0);
            c.breakIt(caseReader, work);
            // Taken after breakIt and before the start, so the comparison at the end sees only
            // what the start itself writes.
            const std::string store = testsupport::ReadFileBytes(storeFile());
            const std::string file = storeFile().string();
            std::string error = c.error;
            if (error == "damaged ProtCounter")
                error = loading + "#1015 - the setting ProtCounter is damaged in the settings file " + file;
            // Worked out before error is replaced by the full text, since the marker is gone after
            // that.
            const bool damagedFile = error == "damaged file";
            if (damagedFile)
                error = loading + "#1015 - the settings file " + file + " is damaged";

            EXPECT_FALSE(MakeApp().InitInstance(false));
            // With a damaged file the start fails first, and then reading Shutdown fails too. The
            // later message becomes the last error, while the log keeps both in order.
            EXPECT_EQ(app->GetLastError(), damagedFile ? "Error reading the shutdown setting: Failed to open registry entry " +
                                                             kProductKey + " because the settings file " + file +
                                                             " is damaged"
                                                       : error);
            std::string log = "03/07/02 14:05.09 - " + error + "\n";
            // Without a readable Shutdown value the program ends, the computer stays on.
            if (damagedFile)
                log += "03/07/02 14:05.09 - " + app->GetLastError() + "\n";
            EXPECT_EQ(ErrorLog(), log);
            // One box is expected even when two errors were logged.
            EXPECT_EQ(boxes, std::vector<std::string>{kFatalBox});
            // The condition reads as (shutdownZero || damagedFile) ? 0 : 1. For COM5 with Shutdown
            // missing this gives one shutdown and no program exit; with Shutdown 0 it is the
            // reverse. Exactly one of the two happens in each case.
            EXPECT_EQ(shutdowns, shutdownZero || damagedFile ? 0 : 1);
            EXPECT_EQ(programExits, shutdownZero || damagedFile ? 1 : 0);
            EXPECT_TRUE(testsupport::ReadFileBytes(storeFile()) == store) << "the settings file was written";
            app.reset();
            // caseReader ends with this turn of the loop, so the calls go back to the fixture's
            // reader and no pointer to the dead object remains.
            SetCardCalls(&reader);
        }
    }
}

TEST_F(StartupTest, ARefusedShutdownIsLoggedAndShownWithItsCode) {
    TestApp& app = Started();
    // The fixture's shutdown now answers with 13. The attempt still counts as a shutdown, and the
    // code appears after the # in the message.
    shutdownRefusal = 13;
    app.OnAppExit();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(app.GetLastError(), "Error Exiting Operating System #13");
    EXPECT_EQ(ErrorLog(), "03/07/02 14:05.09 - Error Exiting Operating System #13\n");
    EXPECT_EQ(boxes, std::vector<std::string>{kFatalBox});
    // A refused shutdown does not fall back to ending the program.
    EXPECT_EQ(programExits, 0);
}

TEST_F(StartupTest, WithoutAReadableProductKeyTheProgramEndsWithoutShuttingDown) {
    TestApp& app = Started();
    // The file is spoiled after a good start, so the exit is the first step to meet the damage.
    testsupport::WriteFileBytes(registry.path() / "HKEY_LOCAL_MACHINE.json", "{ not json");
    app.OnAppExit();
    EXPECT_EQ(shutdowns, 0);
    EXPECT_EQ(programExits, 1);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. The cause that follows it is left open and printed on failure.
    EXPECT_EQ(ErrorLog().rfind("03/07/02 14:05.09 - Error reading the shutdown setting: ", 0), 0u) << ErrorLog();
}

TEST_F(StartupTest, AStartupFailureWithAnUnwritableLogIsStillShownAndShutsDown) {
    DeleteValue(kProductKey, "SysDir");
    TestApp& app = MakeApp();
    // MakeApp is used instead of Started because the folder has to change before InitInstance
    // runs. The folder does not exist, so no log can be created there.
    app.SetWorkingFolder(work.folder() + "no-such-folder");
    EXPECT_FALSE(app.InitInstance(false));
    // The failed logging must not replace the cause as the last error.
    EXPECT_EQ(app.GetLastError(), "Error loading registry data: #2 - the setting SysDir is missing");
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
    // The error state and the last error are set even though the line could not be logged.
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);
    EXPECT_EQ(app.GetLastError(), "Error clearing passlet.");
}

TEST_F(StartupTest, TheSplashIsLeftOutForTheEmbeddingAndAutomationSwitches) {
    // The bool is whether the splash is expected. A switch needs a leading '-' or '/', and its
    // case does not matter; the bare word Embedding is an ordinary argument and keeps the splash.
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
    // The DWORD is stored as four bytes with the lowest first, so 43 is {43, 0, 0, 0} and 256
    // would be {0, 1, 0, 0}.
    EXPECT_EQ(GetValue(kTerminalKey, "ProtCounter").second, (std::vector<std::uint8_t>{43, 0, 0, 0}));
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kClosed);

    // A second application object, not a card reader. It has done no counting itself, so the 43 it
    // reports must come from the store.
    CCastwellApp reader2;
    ASSERT_TRUE(reader2.LoadRegistrySettings());
    EXPECT_EQ(reader2.GetProtectedCount(), 43);
}

// The counter is a 32-bit unsigned number: above 2^31 it is shown as it
// stands, and at its top it stays there.
TEST_F(StartupTest, TheProtectedCounterAbove2To31IsUnsigned) {
    // Two below 2^32, which leaves room for exactly one step. Read as a signed number it would be
    // -2.
    SetDword(kTerminalKey, "ProtCounter", 4294967294u);
    TestApp& app = Started();
    EXPECT_EQ(app.GetProtectedCount(), 4294967294u);
    auto* view = dynamic_cast<CClosedPollView*>(app.GetMainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ControlText(CClosedPollView::IDC_PROTECTED_COUNT), "4294967294");
    EXPECT_EQ(app.IncrementProtectedCounter(), 4294967295u);
    // The second step stays at 4294967295; wrapping round would give 0 and lose the count.
    EXPECT_EQ(app.IncrementProtectedCounter(), 4294967295u);
    EXPECT_EQ(GetValue(kTerminalKey, "ProtCounter").second, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(StartupTest, AFailedCounterWriteIsAFatalErrorWithItsCode) {
    TestApp& app = Started();
    // A store that cannot be understood refuses every change.
    testsupport::WriteFileBytes(registry.path() / "HKEY_LOCAL_MACHINE.json", "{ not json");
    // The start has already loaded a good count, so it is the write that fails here.
    app.IncrementProtectedCounter();
    EXPECT_EQ(app.GetLastError(), "Error incrementing the protected counter #1015");
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);
    // The failure also leads to one eject of the card.
    EXPECT_EQ(reader.Count("EjectCard"), 1);
}

TEST(SystemShutdownTest, TheCommandRunsWithoutAShellAndARefusalCarriesItsCode) {
    // The build's command (by default "systemctl poweroff"), split at blanks.
    std::string joined;
    // Puts a blank before each word but the first, so the result equals the configured command as
    // long as that has single blanks between its words and none at its ends.
    for (const std::string& word : SystemShutdownCommand())
        joined += (joined.empty() ? "" : " ") + word;
    EXPECT_EQ(joined, MARVESSA_SHUTDOWN_COMMAND);
    EXPECT_EQ(RunSystemShutdown({"true"}), 0);
    EXPECT_EQ(RunSystemShutdown({"false"}), 1);
    // A non-zero exit status comes back as the code. "exit 7" must arrive as a single argument:
    // split in two, sh would run a plain exit and return 0.
    EXPECT_EQ(RunSystemShutdown({"sh", "-c", "exit 7"}), 7);
    // A program that cannot be found has no exit status, so the errno value is returned in its
    // place.
    EXPECT_EQ(RunSystemShutdown({"no-such-shutdown-command"}), ENOENT);
    EXPECT_EQ(RunSystemShutdown({"true; false"}), ENOENT);  // one program name, never a shell line
}
