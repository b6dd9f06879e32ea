// The tool's settings: defaults in the user's private folder, the port text,
// and the required values.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestSupport.h"
#include "cardprog/data/PassforgeSettings.h"
#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME pointed at a fresh folder for the life of the object.
class ScopedDataHome {
public:
    // The folder member is built before this body runs, so its path is ready. The variable belongs
    // to the whole process, and the 1 replaces a value that was already set.
    ScopedDataHome() { setenv("XDG_DATA_HOME", m_dir.path().c_str(), 1); }
    // Runs before m_dir is destroyed, so the variable does not outlive the folder it names. The
    // variable is removed, not put back to an earlier value.
    ~ScopedDataHome() { unsetenv("XDG_DATA_HOME"); }
    fs::path Folder() const { return m_dir / "passforge"; }

private:
    testsupport::TempDir m_dir;
};

// Turns the outcome of an action into text that can be compared: the exception's message, or
// "(none)" when nothing was thrown. Exceptions of other types pass through and fail the test.
std::string Failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const CAPPException& e) {
        return e.GetMessage();
    }
    return "(none)";
}

}  // namespace

TEST(PassforgeSettings, DefaultsLiveInThePrivateFolder) {
    ScopedDataHome home;
    const CPassforgeSettings defaults = CPassforgeSettings::Defaults();
    EXPECT_EQ(defaults.m_dataFile, (home.Folder() / "OrvelPassletData.txt").string());
    EXPECT_EQ(defaults.m_vrDataFile, (home.Folder() / "VoterData.txt").string());
    EXPECT_EQ(defaults.m_comPort, "COM1");
    struct stat status {};
    ASSERT_EQ(::stat(home.Folder().c_str(), &status), 0);
    // The test never creates the folder, so Defaults must have done it. The mask drops the file
    // type bits and leaves the permissions: 0700 is access for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(PassforgeSettings, FirstRunWritesDefaultsAndADeletedValueFailsUntilRewritten) {
    testsupport::ScopedRegistryRoot registry;
    ScopedDataHome home;
    EXPECT_TRUE(CPassforgeSettings::CreateKeyIfMissing());
    // The result tells whether this call created the key, so the second call returns false.
    EXPECT_FALSE(CPassforgeSettings::CreateKeyIfMissing());
    CPassforgeSettings settings;
    settings.LoadRequired();
    EXPECT_EQ(settings.m_vrDataFile, CPassforgeSettings::Defaults().m_vrDataFile);
    EXPECT_EQ(settings.m_comPort, "COM1");

    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey);
        ASSERT_EQ(RegDeleteValue(key.GetHandle(), "VRDataFile"), ERROR_SUCCESS);
    }
    EXPECT_EQ(Failure([] { CPassforgeSettings().LoadRequired(); }),
              "Failed to query registry entry VRDataFile because it is missing");
    // The setup dialog's reading keeps a default for the missing value, and
    // saving it repairs the store.
    CPassforgeSettings repaired = CPassforgeSettings::Defaults();
    repaired.m_vrDataFile = "/srv/requests/VoterData.txt";
    repaired.m_comPort = "unchanged";
    // Only values found in the store are overwritten: the port goes from "unchanged" to the stored
    // COM1, while the path, whose entry was deleted, keeps what was set above.
    repaired.LoadPresent();
    EXPECT_EQ(repaired.m_vrDataFile, "/srv/requests/VoterData.txt");
    EXPECT_EQ(repaired.m_comPort, "COM1");
    repaired.Save();
    CPassforgeSettings reread;
    // LoadRequired threw while VRDataFile was missing; it passes now because Save wrote the value
    // back.
    reread.LoadRequired();
    EXPECT_EQ(reread.m_vrDataFile, "/srv/requests/VoterData.txt");
}

// LoadPresent forgives a missing value but not a missing key. Save does not create the key either,
// so CreateKeyIfMissing has to come before both.
TEST(PassforgeSettings, MissingKeyForSetupAndSave) {
    testsupport::ScopedRegistryRoot registry;
    EXPECT_EQ(Failure([] { CPassforgeSettings().LoadPresent(); }), "Failed to open registry key because it is missing");
    EXPECT_EQ(Failure([] { CPassforgeSettings().Save(); }), "Failed to open registry key because it is missing");
}

TEST(PassforgeSettings, PortText) {
    const struct {
        const char* text;
        int port;
    } cases[] = {{"COM1", 0}, {"COM2", 1}, {"COM3", 2}, {"COM4", 3},
                 {"COM5", -1}, {"COM0", -1}, {"com1", -1}, {"COM1 ", -1}, {"", -1}};
    for (const auto& c : cases) {
        CPassforgeSettings settings;
        settings.m_comPort = c.text;
        // A port of -1 marks text that must be rejected. The match is exact, so lower case or a
        // trailing blank fails, and the index is one less than the number in the name: COM4 gives
        // 3.
        if (c.port >= 0)
            EXPECT_EQ(settings.PortIndex(), c.port) << c.text;
        else
            EXPECT_EQ(Failure([&] { settings.PortIndex(); }), "Invalid card com port") << c.text;
    }
}
