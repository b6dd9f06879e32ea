/*
 * Checks the two settings lookups in three situations: nothing stored gives a built-in default, a
 * stored value replaces it, and an unusable value or store raises an exception. The tests
 * construct a ScopedRegistryRoot before they touch a key, and then write through the registry
 * calls or straight into the store's file.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/RegistryKey.h"

using testsupport::ScopedRegistryRoot;

namespace {

const std::string kProductKey = "Software\\Quorvane\\Marvessa";

// ASSERT_EQ returns from this helper alone, so a failed creation is recorded while the calling
// test carries on.
void CreateProductKey() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

TEST(BuildSettings, MissingKeyOrValuesGiveTheDefaults) {
    ScopedRegistryRoot root;
    EXPECT_EQ(RecordCipherKey(), "K7391pQ2");
    EXPECT_EQ(WorkspacePassword(), "qrtWELKO");
    CreateProductKey();
    EXPECT_EQ(RecordCipherKey(), "K7391pQ2");
    EXPECT_EQ(WorkspacePassword(), "qrtWELKO");
}

TEST(BuildSettings, ValuesInTheProductKeyAreTaken) {
    ScopedRegistryRoot root;
    CreateProductKey();
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    key.SetString("RecordCipherKey", "abcdefgh");
    // An empty password counts as a stored value and must not bring the default back.
    key.SetString("WorkspacePassword", "");
    EXPECT_EQ(RecordCipherKey(), "abcdefgh");
    EXPECT_EQ(WorkspacePassword(), "");
}

TEST(BuildSettings, ARecordCipherKeyOfAnotherLengthIsRefused) {
    ScopedRegistryRoot root;
    CreateProductKey();
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    // Lengths 0, 7 and 9 miss the required 8; unlike the password, an empty key is refused.
    for (const char* wrong : {"", "1234567", "123456789"}) {
        key.SetString("RecordCipherKey", wrong);
        try {
            RecordCipherKey();
            ADD_FAILURE() << "accepted '" << wrong << "'";
        } catch (const CAPPException& e) {
            EXPECT_EQ(e.GetMessage(), "The setting RecordCipherKey must be exactly 8 characters long");
        }
    }
}

TEST(BuildSettings, AnUnreadableStoreIsAnErrorNotTheDefault) {
    ScopedRegistryRoot root;
    testsupport::WriteFileBytes(root.path() / "HKEY_LOCAL_MACHINE.json", "{ not json");
    EXPECT_THROW(RecordCipherKey(), CAPPException);
    EXPECT_THROW(WorkspacePassword(), CAPPException);
}
