/*
 * Looks up the playback device's name in the registry on each call.
 */
#include "terminal/audio/AudioSettings.h"

#include "election/util/RegistryKey.h"

std::string AudioDeviceName() {
    std::string name;
    HKEY probe = nullptr;
    // Probed first so that CRegistryKey is only made for a key that opens.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_QUERY_VALUE, &probe) == ERROR_SUCCESS) {
        RegCloseKey(probe);
        CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_QUERY_VALUE);
        key.QueryString("AudioDevice", name, false);
    }
    return name.empty() ? "default" : name;
}
