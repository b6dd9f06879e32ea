/*
 * Reads the library's settings into a structure whose defaults stand for whatever is missing, so
 * reading always yields a usable result. Values are taken independently: a fault in one is put
 * into words and does not stop the next. A caller can pass the port's fault words to
 * ShowNoReaderConfigured as the cause.
 */
#include "cardlib/LibrarySettings.h"

#include <cctype>
#include <string>

#include "election/util/SettingValue.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {
constexpr const char* kLibraryKey = "Software\\Quorvane\\Marvessa";

// Up to 256 bytes of a value; false when it is missing or unreadable.
bool QueryBytes(HKEY key, const char* name, std::string& bytes) {
    std::uint8_t data[256];
    // Holds the buffer's capacity going in and the value's length coming out.
    DWORD size = sizeof data;
    if (RegQueryValueEx(key, name, nullptr, data, &size) != ERROR_SUCCESS)
        return false;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

// Text is cut at the first NUL because a stored string may include its terminator. "COM3" gives 2;
// "COM9", "COM10" and "com3" give -1.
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
    const LONG opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kLibraryKey, KEY_QUERY_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        // Every value counts as missing; a settings file that cannot be read is named.
        if (opened != ERROR_FILE_NOT_FOUND)
            settings.portFault = SettingKeyFaultWords("the key " + std::string(kLibraryKey), opened);
        return settings;
    }
    const CSettingValue port = ReadSettingValue(key, "CardComPort", SettingKind::text, 256);
    if (port.code == ERROR_SUCCESS)
        settings.port = PortOf(port.Text());
    else if (port.code != ERROR_FILE_NOT_FOUND)
        settings.portFault = SettingFaultWords("the setting CardComPort", port, SettingKind::text, 256);
    std::string bytes;
    // Only the success of the query counts; the bytes are not looked at, so a value of 0 also
    // turns the flag on.
    settings.noKB = QueryBytes(key, "NoKB", bytes);
    settings.removeCard = QueryBytes(key, "RemoveCard", bytes);
    const CSettingValue timeout = ReadSettingValue(key, "Timeout", SettingKind::number, 4);
    if (timeout.code == ERROR_SUCCESS) {
        // Signed, so 0xFFFFFFFF counts as -1. A value of 7 gives 10 seconds and is valid; 0 also
        // gives 10 but is marked invalid.
        const auto seconds = static_cast<std::int32_t>(timeout.Number());
        settings.timeoutInvalid = seconds <= 0;
        settings.timeoutSeconds = seconds < 10 ? 10 : seconds;
    } else if (timeout.code != ERROR_FILE_NOT_FOUND) {
        settings.timeoutFault = SettingFaultWords("the setting Timeout", timeout, SettingKind::number, 4);
    }
    RegCloseKey(key);
    return settings;
}

void ShowNoReaderConfigured(const std::string& cause) {
    std::string text =
        "The Polaren could not locate the access card reader.\n\nPlease contact your system administrator to "
        "insure that the system is properly configured.";
    // The cause arrives as a phrase without a full stop and is made a sentence of its own. The
    // cast to unsigned char is needed because toupper is undefined for negative values.
    if (!cause.empty())
        text += "\n\n" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])))) +
                cause.substr(1) + ".";
    PlatformMessageBox(text, kPassletCaption, MB_OK | MB_ICONWARNING);
}
