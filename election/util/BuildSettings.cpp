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

namespace {

// 16 hexadecimal digits as 8 bytes, first pair first.
std::array<unsigned char, 8> EightByteCode(const char* name, const char* defaultValue) {
    const std::string text = OptionalSetting(name, defaultValue);
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::array<unsigned char, 8> code{};
    bool good = text.size() == 16;
    for (std::size_t i = 0; good && i < code.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        good = high >= 0 && low >= 0;
        code[i] = static_cast<unsigned char>(high << 4 | low);
    }
    if (!good)
        throw CAPPException(std::string("The setting ") + name + " must be exactly 16 hexadecimal digits");
    return code;
}

}  // namespace

std::array<unsigned char, 8> MemoryCardWriteCode() {
    return EightByteCode("MemoryCardWriteCode", "A35C0E719B24D866");
}

std::array<unsigned char, 8> FileCardTransportCode() {
    return EightByteCode("FileCardTransportCode", "3132333435363738");
}

unsigned ReaderTimePercent() {
    const DWORD percent = OptionalNumber("ReaderTimePercent", 100);
    if (percent < 1 || percent > 100)
        throw CAPPException("The setting ReaderTimePercent must be a number from 1 to 100");
    return static_cast<unsigned>(percent);
}
