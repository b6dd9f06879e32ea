#include "election/util/BuildSettings.h"

#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"
#include "platform/RemovableMedium.h"

namespace {

constexpr const char* kProductKey = "Software\\Quorvane\\Marvessa";

// An optional string value of the product key; a missing key or value gives
// the default.
std::string OptionalSetting(const std::string& name, const std::string& defaultValue) {
    HKEY probe = nullptr;
    const LONG opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_QUERY_VALUE, &probe);
    if (opened == ERROR_FILE_NOT_FOUND)
        return defaultValue;
    RegCloseKey(probe);
    // Any other failure to open is reported by the key wrapper with its text.
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey, KEY_QUERY_VALUE);
    std::string value = defaultValue;
    key.QueryString(name, value, false);
    return value;
}

// An optional number of the product key; a missing key or value gives the default.
DWORD OptionalNumber(const std::string& name, DWORD defaultValue) {
    HKEY probe = nullptr;
    const LONG opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_QUERY_VALUE, &probe);
    if (opened == ERROR_FILE_NOT_FOUND)
        return defaultValue;
    RegCloseKey(probe);
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey, KEY_QUERY_VALUE);
    DWORD value = defaultValue;
    key.QueryDWORD(name, value, false);
    return value;
}

}  // namespace

std::string RecordCipherKey() {
    std::string key = OptionalSetting("RecordCipherKey", "K7391pQ2");
    if (key.size() != 8)
        throw CAPPException("The setting RecordCipherKey must be exactly 8 characters long");
    return key;
}

std::string WorkspacePassword() {
    return OptionalSetting("WorkspacePassword", "qrtWELKO");
}

bool MediaIsPlainFolder() {
    return OptionalNumber(kMediaIsPlainFolderValue, 0) != 0;
}
