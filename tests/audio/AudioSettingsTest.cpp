/*
 * Walks the audio device setting through its states in one scoped registry, where a missing key, a
 * missing value and an empty text each give "default" and a filled value gives its own text.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Registry.h"
#include "terminal/audio/AudioSettings.h"

namespace {

TEST(AudioSettings, TheDeviceIsTheSettingOrTheDefaultDevice) {
    testsupport::ScopedRegistryRoot registry;
    EXPECT_EQ(AudioDeviceName(), "default");  // no product key at all
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(AudioDeviceName(), "default");  // no value
    const std::string empty(1, '\0');
    RegSetValueEx(key, "AudioDevice", REG_SZ, reinterpret_cast<const std::uint8_t*>(empty.data()), 1);
    EXPECT_EQ(AudioDeviceName(), "default");
    // The stored size counts the terminator, 10 characters and a NUL making 11 bytes, while the
    // name read back must not contain it.
    const std::string device = std::string("plughw:1,0") + '\0';
    RegSetValueEx(key, "AudioDevice", REG_SZ, reinterpret_cast<const std::uint8_t*>(device.data()),
                  static_cast<DWORD>(device.size()));
    EXPECT_EQ(AudioDeviceName(), "plughw:1,0");
    RegCloseKey(key);
}

}  // namespace
