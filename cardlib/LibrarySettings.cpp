#include "cardlib/LibrarySettings.h"

#include <string>

#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {
constexpr const char* kLibraryKey = "Software\\Quorvane\\Marvessa";

// Up to 256 bytes of a value; false when it is missing or unreadable.
bool QueryBytes(HKEY key, const char* name, std::string& bytes) {
    std::uint8_t data[256];
    DWORD size = sizeof data;
    if (RegQueryValueEx(key, name, nullptr, data, &size) != ERROR_SUCCESS)
        return false;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

std::int32_t PortOf(std::string text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() == 4 && text.compare(0, 3, "COM") == 0 && text[3] >= '1' && text[3] <= '8')
        return text[3] - '1';
    return -1;
}
}  // namespace

CLibrarySettings CLibrarySettings::Read() {
    CLibrarySettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kLibraryKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return settings;
    std::string bytes;
    if (QueryBytes(key, "CardComPort", bytes))
        settings.port = PortOf(bytes);
    settings.noKB = QueryBytes(key, "NoKB", bytes);
    settings.removeCard = QueryBytes(key, "RemoveCard", bytes);
    if (QueryBytes(key, "Timeout", bytes) && bytes.size() == 4) {
        std::int32_t seconds = 0;
        for (int i = 3; i >= 0; --i)
            seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds) << 8 |
                                                static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]));
        settings.timeoutInvalid = seconds <= 0;
        settings.timeoutSeconds = seconds < 10 ? 10 : seconds;
    }
    RegCloseKey(key);
    return settings;
}

void ShowNoReaderConfigured() {
    PlatformMessageBox(
        "The Polaren could not locate the access card reader.\n\nPlease contact your system administrator to "
        "insure that the system is properly configured.",
        kPassletCaption, MB_OK | MB_ICONWARNING);
}
