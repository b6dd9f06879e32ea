// The main dialog: the start loop with its settings, reader and card data
// errors, and the registration-file poll.

#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <sys/stat.h>

#include "PassforgeFixture.h"
#include "cardprog/PassforgeApp.h"
#include "cardprog/PassletEntryDialog.h"
#include "cardprog/PassforgeSetupDlg.h"
#include "election/util/RegistryKey.h"
#include "platform/qt/DialogTemplate.h"

namespace fs = std::filesystem;

namespace {

// Head and tail carry their own line feeds and the error goes between them unchanged, so a test
// that compares against StartError checks the whole box text, breaks included.
const char kStartErrorHead[] = "The following error was encountered:\n";
const char kStartErrorTail[] = "\nPress Okay to run Setup and try again\nor Cancel to exit";

std::string StartError(const std::string& error) {
    return kStartErrorHead + error + kStartErrorTail;
}

// Neither the lookup nor the cast is checked: the id must belong to a line edit of that dialog, or
// the call goes through a bad pointer.
QString EditText(QDialog* dialog, int id) {
    return static_cast<QLineEdit*>(GetDlgItem(dialog, id))->text();
}

}  // namespace

using PassforgeStart = PassforgeFixture;

// Nothing calls WriteSettings here, so the dialog meets a store without its key. The setup dialog
// is rejected, yet the start must go on with the defaults and end up polling.
TEST_F(PassforgeStart, FirstRunWritesDefaultsShowsSetupOnceAndCancelKeepsThem) {
    const CPassforgeSettings defaults = CPassforgeSettings::Defaults();
    // The defaults name this path, and the start loads it after Cancel. Without the copy the load
    // would fail, and the empty message list expected below would not hold.
    fs::copy_file(Fixture("sample.txt"), defaults.m_dataFile);
    // Queued before OnInitDialog because setup is modal: the call below does not return until this
    // action has closed the dialog.
    modals.Expect([](QDialog* setup) {
        EXPECT_EQ(EditText(setup, CPassforgeSetupDlg::IDC_VR_DATA_FILE).toStdString(),
                  CPassforgeSettings::Defaults().m_vrDataFile);
        setup->reject();
    });
    CPassforgeDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(modals.shown, (std::vector<std::string>{"Passforge Setup"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.Settings().m_dataFile, defaults.m_dataFile);
    EXPECT_EQ(dialog.Settings().m_comPort, "COM1");
    EXPECT_EQ(dialog.CardData().m_electionNumber, 42);
    EXPECT_EQ(*dialog.ReaderSlot(), 1000);
    EXPECT_TRUE(dialog.IsPolling());
    EXPECT_EQ(dialog.StatusText(), "Waiting for file " + defaults.m_vrDataFile);
}

// Each failure of the start offers the setup dialog, naming the setting or
// the settings file and why; Cancel ends the program with the settings file
// as it was.
TEST_F(PassforgeStart, FailuresOfferSetupAndCancelEndsTheProgram) {
    // The cases damage this file and the loop compares its bytes, so it is reached directly and
    // not through the registry calls.
    const std::string file = (m_registry.path() / "HKEY_LOCAL_MACHINE.json").string();
    // Stores raw bytes under any type, which SetString cannot do. The size is the exact byte
    // count, so a REG_SZ caller adds its own terminator. The assertion inside leaves only the
    // lambda; a failed write is recorded but the case goes on.
    auto setValue = [](const char* name, DWORD type, const std::string& bytes) {
        CRegistryKey key(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey);
        ASSERT_EQ(RegSetValueEx(key.GetHandle(), name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    };
    // Each arrange step runs on good settings and breaks one thing, so the expected error has a
    // single cause.
    const struct {
        const char* name;
        std::function<void(PassforgeFixture&)> arrange;
        std::string error;
    } cases[] = {
        {"port COM5", [](PassforgeFixture&) {
             // The value is present and is a string, so only its content can be refused.
             CRegistryKey(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey).SetString("CardComPort", "COM5");
         }, "Invalid card com port"},
        {"deleted value", [](PassforgeFixture&) {
             CRegistryKey key(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey);
             RegDeleteValue(key.GetHandle(), "VRDataFile");
         }, "Failed to query registry entry VRDataFile because it is missing"},
        {"port as a DWORD", [&](PassforgeFixture&) { setValue("CardComPort", REG_DWORD, std::string("\1\0\0\0", 4)); },
         "Failed to query registry entry CardComPort because it is stored as a DWORD, not as a string"},
        {"data file of 2000 characters", [&](PassforgeFixture&) {
             // 2000 characters and the terminator make 2001 bytes, well past the 1023 characters
             // named in the error.
             setValue("OrvelDataFile", REG_SZ, std::string(2000, 'f') + '\0');
         }, "Failed to query registry entry OrvelDataFile because it is longer than 1023 characters"},
        {"damaged settings file", [&](PassforgeFixture&) {
             // Half of the JSON text has lost its closing brace, so it cannot be parsed.
             const std::string text = testsupport::ReadFileBytes(file);
             testsupport::WriteFileBytes(file, text.substr(0, text.size() / 2));
         }, "Failed to create registry key because the settings file " + file + " is damaged"},
        {"reader", [](PassforgeFixture& f) { f.cards.Force("OpenVekHandler", -200); },
         "Failed to open card reader"},
        {"wrong magic", [](PassforgeFixture& f) { f.WriteSettings("bad-magic.txt"); },
         "File does not contain Passlet Information"},
        {"wrong version", [](PassforgeFixture& f) { f.WriteSettings("bad-version.txt"); },
         "Incorrect version on file"},
        {"bad line", [](PassforgeFixture& f) { f.WriteSettings("unknown-type.txt"); }, "Internal Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the file damaged or a value with the wrong type. An
        // empty object gives each case a clean store, which WriteSettings then fills.
        testsupport::WriteFileBytes(file, "{}");
        // This setting lives in the same store, so the reset above has just removed it and it must
        // be written again.
        SetReaderTimePercent(1);
        WriteSettings("sample.txt");
        c.arrange(*this);
        // Taken after the arrange step, so the comparison at the end covers only what the program
        // itself wrote, even where the case has changed or cut the file.
        const std::string store = testsupport::ReadFileBytes(file);
        messages.clear();
        CPassforgeApp app;
        // No answer is queued, so the fixture answers the OK/Cancel box with Cancel. That ends the
        // start after one message; a queued OK would open setup instead.
        EXPECT_EQ(app.InitInstance(), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, StartError(c.error));
        // The low four bits of a message box style hold its button set; the icon and other flags
        // above them are left out of the check.
        EXPECT_EQ(messages[0].style & 0xF, unsigned(MB_OKCANCEL));
        // Comparing inside EXPECT_TRUE keeps the two file contents out of the failure output.
        EXPECT_TRUE(testsupport::ReadFileBytes(file) == store) << "the settings file was written";
    }
    EXPECT_TRUE(modals.shown.empty());

    // A data file that cannot be opened is named in full, however long its path.
    const std::string folder(120, 'd');
    // Each folder name is 120 characters, short enough for a file system, but three of them make
    // more than 360 with the rest of the path. None of the folders is created, so the file is
    // missing.
    const std::string missing = (m_files / folder / folder / folder / "OrvelPassletData.txt").string();
    // The loop's last case left valid settings, and only the data file value is replaced here.
    CRegistryKey(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey).SetString("OrvelDataFile", missing);
    messages.clear();
    CPassforgeDlg dialog;
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_EQ(messages.size(), 1u);
    // A search and not an equality, because the sentence stands between the head and the tail of
    // the start error.
    EXPECT_NE(messages[0].text.find(missing + " was not found."), std::string::npos)
        << messages[0].text;
}

// The first pass fails on the missing value, the OK answer opens setup, and saving there sends the
// start round again, this time to the end.
TEST_F(PassforgeStart, SetupRepairsADeletedValueAndTheLoopStartsAgain) {
    WriteSettings("sample.txt");
    {
        // The braces end the key object's life before the dialog reads the store.
        CRegistryKey key(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey);
        RegDeleteValue(key.GetHandle(), "VRDataFile");
    }
    // Just one OK is queued. If the second pass failed too, its box would get Cancel and
    // OnInitDialog would return false.
    Answer(IDOK);
    const std::string chosen = (m_files / "Requests.txt").string();
    modals.Expect([&](QDialog* setup) {
        // The missing value shows its default; the others their stored text.
        EXPECT_EQ(EditText(setup, CPassforgeSetupDlg::IDC_VR_DATA_FILE).toStdString(),
                  CPassforgeSettings::Defaults().m_vrDataFile);
        EXPECT_EQ(EditText(setup, CPassforgeSetupDlg::IDC_DATA_FILE).toStdString(),
                  (m_files / "OrvelPassletData.txt").string());
        static_cast<QLineEdit*>(GetDlgItem(setup, CPassforgeSetupDlg::IDC_VR_DATA_FILE))
            ->setText(QString::fromStdString(chosen));
        // OnOK is called directly, with no button click, so it takes the text just put into the
        // edit.
        static_cast<CPassforgeSetupDlg*>(setup)->OnOK();
    });
    CPassforgeDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dialog.Settings().m_vrDataFile, chosen);
    // The first pass stopped before the reader.
    EXPECT_EQ(cards.Count("OpenVekHandler"), 1);
    EXPECT_EQ(cards.Count("CloseVekHandler"), 0);
}

using PassforgePoll = PassforgeFixture;

// A typed key that starts several precinct keys selects none of them: "12" leaves 12 and 123 in
// the list and the key empty, while "9" leaves one line, whose key is taken. An empty file narrows
// nothing, so all five precincts of the sample stay listed.
TEST_F(PassforgePoll, RegistrationFileOpensTheEntryDialogAndIsDeletedAfterwards) {
    const struct {
        const char* file;
        const char* precinctEdit;
        const char* precinctKey;  // empty while the typed key needs a line chosen
        const char* partyKey;
        int precinctLines;
    } cases[] = {
        {"reg-columns.txt", "12", "", "DEM", 2},
        {"reg-second-key.txt", "9", "9", "REP", 1},
        {"reg-cr.txt", "9", "9", "GRN", 1},
        // "DE" is the start of one party key only.
        {"reg-short.txt", "10", "", "DEM", 2},
        {"reg-empty.txt", "", "", "", 5},
    };
    // One main dialog serves all the cases, so every tick must leave it ready for the next file.
    auto dialog = Started();
    for (const auto& c : cases) {
        // Without an overwrite option copy_file throws when the target exists, so a request left
        // behind by the previous case would stop the test here.
        fs::copy_file(Fixture(c.file), RegistrationPath());
        modals.Expect([&](QDialog* shown) {
            auto* entry = static_cast<CPassletEntryDialog*>(shown);
            EXPECT_EQ(EditText(entry, CPassletEntryDialog::IDC_PRECINCT).toStdString(),
                      c.precinctEdit) << c.file;
            EXPECT_EQ(entry->PrecinctKey(), c.precinctKey) << c.file;
            EXPECT_EQ(entry->PartyKey(), c.partyKey) << c.file;
            EXPECT_EQ(static_cast<QListWidget*>(GetDlgItem(entry, CPassletEntryDialog::IDC_PRECINCT_LIST))
                          ->count(),
                      c.precinctLines) << c.file;
            // The status has to be read while the entry dialog is open; after the tick it is back
            // to the waiting text.
            EXPECT_EQ(dialog->StatusText(), "Checking for file " + RegistrationPath());
            entry->reject();
        });
        // Called directly, without waiting for the timer. It blocks until the action above closes
        // the entry dialog, so the checks below see the finished tick.
        dialog->OnTimer();
        EXPECT_FALSE(fs::exists(RegistrationPath())) << c.file;
        EXPECT_TRUE(dialog->IsPolling());
        EXPECT_EQ(dialog->StatusText(), "Waiting for file " + RegistrationPath());
    }
    EXPECT_EQ(modals.shown.size(), std::size(cases));
    EXPECT_TRUE(messages.empty());
    // The entry dialog was cancelled each time, so no card may have been written.
    EXPECT_EQ(cards.Count("SetCardInfo"), 0);

    // No file: nothing opens.
    dialog->OnTimer();
    // The count has not moved since the last file, so the tick without a file opened nothing.
    EXPECT_EQ(modals.shown.size(), std::size(cases));
}

TEST_F(PassforgePoll, AMinimisedWindowIsRestoredForTheDialogAndMinimisedAgain) {
    auto dialog = Started();
    dialog->showMinimized();
    testsupport::WriteFileBytes(RegistrationPath(), "9            DEM\n");
    // Filled in by the action, because the window is restored only while the entry dialog is open
    // and is minimised again when OnTimer returns.
    bool restored = false;
    modals.Expect([&](QDialog* entry) {
        restored = !dialog->isMinimized() && dialog->isVisible();
        entry->reject();
    });
    dialog->OnTimer();
    EXPECT_TRUE(restored);
    EXPECT_TRUE(dialog->isMinimized());
}

TEST_F(PassforgePoll, ARequestWrittenWhileTheDialogIsOpenSurvives) {
    auto dialog = Started();
    testsupport::WriteFileBytes(RegistrationPath(), "9            DEM\n");
    modals.Expect([&](QDialog* entry) {
        // Both requests start the party at offset 13: "9" and twelve spaces, "100" and ten.
        testsupport::WriteFileBytes(m_files / "next.txt", "100          REP\n");
        // The rename puts a different file under the same name in one step while the first request
        // is still being handled. Deleting by path after the dialog closes, without checking that
        // it is still the file that was read, would lose the new request.
        fs::rename(m_files / "next.txt", RegistrationPath());
        entry->reject();
    });
    dialog->OnTimer();
    EXPECT_EQ(testsupport::ReadFileBytes(RegistrationPath()), "100          REP\n");

    // The next tick takes the new request.
    modals.Expect([&](QDialog* entry) {
        EXPECT_EQ(static_cast<CPassletEntryDialog*>(entry)->PrecinctKey(), "100");
        entry->reject();
    });
    dialog->OnTimer();
    EXPECT_FALSE(fs::exists(RegistrationPath()));
}

TEST_F(PassforgePoll, LinksAndFifosAreReportedWithoutOpeningTheDialog) {
    auto dialog = Started();
    const fs::path target = m_files / "target.txt";
    testsupport::WriteFileBytes(target, "9            DEM\n");
    // The target is a complete, valid request, so nothing but the link itself can cause the
    // refusal.
    fs::create_symlink(target, RegistrationPath());
    dialog->OnTimer();
    // Removes the link and not its target. The name must be free, since mkfifo fails on an
    // existing entry.
    fs::remove(RegistrationPath());
    // A plain open for reading would block on a FIFO that has no writer, so the tick must
    // recognise it without waiting on it.
    ASSERT_EQ(::mkfifo(RegistrationPath().c_str(), 0600), 0);
    dialog->OnTimer();
    ASSERT_EQ(messages.size(), 2u);
    for (const Message& message : messages)
        EXPECT_EQ(message.text, "Access to " + RegistrationPath() + " was denied.");
    EXPECT_TRUE(modals.shown.empty());
    // A refused entry is not deleted: the FIFO is still in place, and so is the file the link
    // pointed to.
    EXPECT_TRUE(fs::exists(RegistrationPath()));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(dialog->IsPolling());
}

TEST_F(PassforgePoll, TheTimerFindsADroppedFile) {
    auto dialog = Started();
    dialog->SetPollInterval(5);
    dialog->OnTimer();  // restart with the short interval
    bool opened = false;
    modals.Expect([&](QDialog* entry) {
        opened = true;
        EXPECT_EQ(static_cast<CPassletEntryDialog*>(entry)->PartyKey(), "DEM");
        entry->reject();
    });
    // The action was queued first, since the timer may pick the file up as soon as the loop runs.
    fs::copy_file(Fixture("reg-columns.txt"), RegistrationPath());
    QEventLoop loop;
    QTimer check;
    // The file is deleted only after the entry dialog closes, so having seen the dialog is not
    // enough; the loop ends once both have happened.
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (opened && !fs::exists(RegistrationPath()))
            loop.quit();
    });
    check.start(5);
    // Ends the wait after ten seconds if the dialog never opens, so a failure shows in the checks
    // below and does not hang the run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(fs::exists(RegistrationPath()));
}

TEST_F(PassforgePoll, SetupOkReloadsAndCloseReleasesTheReader) {
    auto dialog = Started();
    // Changes the store and the data file behind the running dialog, which keeps the sample's data
    // until setup makes it load again.
    WriteSettings("no-header.txt");
    modals.Expect([](QDialog* setup) { static_cast<CPassforgeSetupDlg*>(setup)->OnOK(); });
    dialog->OnSetup();
    // The sample's number is 42, so 7 can only come from the newly loaded file.
    EXPECT_EQ(dialog->CardData().m_electionNumber, 7);
    EXPECT_TRUE(dialog->IsPolling());
    // The reader opened again, closing the first.
    EXPECT_EQ(cards.Count("OpenVekHandler"), 2);
    EXPECT_EQ(cards.Count("CloseVekHandler"), 1);
    dialog->close();
    EXPECT_EQ(*dialog->ReaderSlot(), 0);
    EXPECT_EQ(cards.Count("CloseVekHandler"), 2);
}
