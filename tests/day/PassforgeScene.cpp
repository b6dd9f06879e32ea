/*
 * Drives the card programming dialog for one voter and hands back the card it wrote. WriteCard
 * redirects the registry and the data home to temporary folders before WriteSettings stores
 * anything, then inserts a blank card, starts the dialog, drops the registration line and calls
 * the timer handler itself. The folders belong to the scene, not to the call, so the audit file
 * can be read after the dialog is gone.
 */
#include "PassforgeScene.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CardDataWriter.h"
#include "WorkerInput.h"
#include "cardprog/PassforgeDlg.h"
#include "cardprog/PassletEntryDialog.h"
#include "cardprog/data/PassforgeSettings.h"
#include "election/util/RegistryKey.h"
#include "platform/Registry.h"

namespace day {

namespace {

// The tool keeps its defaults' folder under XDG_DATA_HOME: a folder of the
// test's while the tool runs.
class DataHomeScope {
public:
    explicit DataHomeScope(const std::filesystem::path& home) {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_previous = previous;
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    ~DataHomeScope() {
        if (m_previous.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_previous.c_str(), 1);
    }

private:
    // Empty when the variable was not set on entry; the destructor then unsets it instead of
    // leaving an empty value.
    std::string m_previous;
};

}  // namespace

PassforgeScene::PassforgeScene(const SampleElection& election, ModalScript& script)
    : m_election(election), m_script(script) {}

// Must return void, because ASSERT_EQ leaves the function with a plain return.
void PassforgeScene::WriteSettings() const {
    CPassforgeSettings::CreateKeyIfMissing();
    CPassforgeSettings settings;
    settings.m_dataFile = (m_files / "OrvelPassletData.txt").string();
    settings.m_vrDataFile = RegistrationPath().string();
    settings.m_comPort = "COM1";
    settings.Save();
    electiongen::WriteCardDataFile(settings.m_dataFile, m_election.Model());

    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    RegCloseKey(created);
    CRegistryKey library(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa");
    // The tool's settings name only COM1; the value of that name here leads to the simulator's
    // device.
    library.SetString("COM1", m_reader.DevicePath());
    library.SetDWORD("ReaderTimePercent", 5);
}

readersim::SimCard PassforgeScene::WriteCard(const Voter& voter) {
    testsupport::ScopedRegistryRoot settings(m_settingsRoot.path());
    DataHomeScope home(m_files.path());
    WriteSettings();
    m_reader.With([&](readersim::ReaderModel& m) { m.Insert(readersim::BlankCard(voter.cardKind)); });

    CPassforgeDlg tool;
    EXPECT_TRUE(tool.OnInitDialog()) << "Passforge did not start";
    testsupport::WriteFileBytes(RegistrationPath(), voter.registrationLine + "\n");
    // Queued before the tick, since the entry dialog opens from within OnTimer and the press of
    // its button must already be waiting.
    m_script.Then<CPassletEntryDialog>(
        [](CPassletEntryDialog& entry) { Click(Control(&entry, CPassletEntryDialog::IDC_CREATE_CARD)); });
    m_script.Run([&] { tool.OnTimer(); });  // the poll's tick finds the file
    // Takes the card out of the reader and returns a copy, which a later WriteCard does not
    // change.
    return m_reader.With([](readersim::ReaderModel& m) {
        m.cardPresent = false;
        return m.card;
    });
}

std::string PassforgeScene::AuditText() const {
    const std::filesystem::path audit = m_files / "Audit.txt";
    return std::filesystem::exists(audit) ? testsupport::ReadFileBytes(audit) : std::string();
}

}  // namespace day
