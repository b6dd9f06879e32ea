// The pieces the audio ballot dialog takes from terminal/audio: its device setting and its timer.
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
    const std::string device = std::string("plughw:1,0") + '\0';
    RegSetValueEx(key, "AudioDevice", REG_SZ, reinterpret_cast<const std::uint8_t*>(device.data()),
                  static_cast<DWORD>(device.size()));
    EXPECT_EQ(AudioDeviceName(), "plughw:1,0");
    RegCloseKey(key);
}

}  // namespace

#include <QCoreApplication>
#include <QElapsedTimer>

#include "terminal/audio/QtSilenceTimer.h"

namespace {

// The dialog's timer repeats until stopped (a short interval stands in for
// the ten seconds).
TEST(QtSilenceTimer, RepeatsUntilStopped) {
    int expiries = 0;
    CQtSilenceTimer timer([&] { ++expiries; });
    timer.Start(std::chrono::milliseconds(1));
    QElapsedTimer clock;
    clock.start();
    while (expiries < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(expiries, 2);
    timer.Stop();
    EXPECT_FALSE(timer.IsActive());
    const int stopped = expiries;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    EXPECT_EQ(expiries, stopped);
}

}  // namespace
