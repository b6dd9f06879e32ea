#include "election/util/BuildSettings.h"

#include <memory>

#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"
#include "platform/RemovableMedium.h"

namespace {

constexpr const char* kProductKey = "Software\\Quorvane\\Marvessa";

// The product key opened for reading, or none when it does not exist.
std::unique_ptr<CRegistryKey> OpenProductKey() {
    HKEY probe = nullptr;
    const LONG opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_QUERY_VALUE, &probe);
    if (opened == ERROR_FILE_NOT_FOUND)
        return nullptr;
    RegCloseKey(probe);
    // Any other failure to open is reported by the key wrapper with its text.
    return std::make_unique<CRegistryKey>(HKEY_LOCAL_MACHINE, kProductKey, KEY_QUERY_VALUE);
}

// An optional string value of the product key; a missing key or value gives
// the default.
std::string OptionalSetting(const std::string& name, const std::string& defaultValue) {
    std::string value = defaultValue;
    if (auto key = OpenProductKey())
        key->QueryString(name, value, false);
    return value;
}

// An optional number of the product key, with the same rules.
DWORD OptionalNumber(const std::string& name, DWORD defaultValue) {
    DWORD value = defaultValue;
    if (auto key = OpenProductKey())
        key->QueryDWORD(name, value, false);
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

unsigned short CardAccessCode() {
    return static_cast<unsigned short>(OptionalNumber("CardAccessCode", 0x2E91) & 0xFFFF);
}
