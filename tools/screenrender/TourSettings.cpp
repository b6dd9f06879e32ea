/*
 * Writes string and 32-bit settings under HKEY_LOCAL_MACHINE through one shared helper that throws
 * when a step fails. The root is passed on as an environment variable, so choose it before writing
 * values.
 */
#include "TourSettings.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/Registry.h"

namespace screenrender {
namespace {

void SetValue(const std::string& key, const std::string& name, DWORD type, const std::uint8_t* bytes, DWORD size) {
    HKEY open = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS, &open) != ERROR_SUCCESS)
        throw std::runtime_error("cannot write the settings key " + key);
    const LONG status = RegSetValueEx(open, name, type, bytes, size);
    // Closed before the status is checked, so the throw below cannot leak the key.
    RegCloseKey(open);
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot write the setting " + name);
}

}  // namespace

void UseSettingsRoot(const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    // The final 1 replaces a value inherited from the environment.
    setenv("MARVESSA_REGISTRY", root.c_str(), 1);
}

void SetString(const std::string& key, const std::string& name, const std::string& value) {
    // The size counts the terminating null: "abc" is stored as 4 bytes, an empty string as 1.
    SetValue(key, name, REG_SZ, reinterpret_cast<const std::uint8_t*>(value.c_str()),
             static_cast<DWORD>(value.size() + 1));
}

void SetDword(const std::string& key, const std::string& name, std::uint32_t value) {
    // Low byte first on any host: 0x01020304 becomes 04 03 02 01.
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    SetValue(key, name, REG_DWORD, bytes, 4);
}

}  // namespace screenrender
