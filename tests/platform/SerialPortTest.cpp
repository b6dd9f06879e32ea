/*
 * Checks how CSerialPort turns a COM number into a device path and how an opened port behaves. The
 * first test stores settings under a scoped registry root and sees them through DevicePathForPort.
 * The second holds a simulated reader's device with one port while another tries to open it, then
 * times a read that gets no answer.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ReaderSimulator.h"
#include "TestSupport.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"

TEST(SerialPort, ComPortsMapToTheirSettingOrTheDefaultDevice) {
    testsupport::ScopedRegistryRoot settings;
    // No setting exists yet, so port n falls back to ttyS(n-1): 1 gives ttyS0, as 4 gives ttyS3
    // below.
    EXPECT_EQ(CSerialPort::DevicePathForPort(1), "/dev/ttyS0");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The added zero byte makes size() count the terminator that REG_SZ data carries.
    const std::string path = std::string("/dev/ttyUSB0") + '\0';
    const std::string relative = std::string("ttyUSB1") + '\0';
    RegSetValueEx(key, "COM3", REG_SZ, reinterpret_cast<const std::uint8_t*>(path.data()), static_cast<DWORD>(path.size()));
    RegSetValueEx(key, "COM4", REG_SZ, reinterpret_cast<const std::uint8_t*>(relative.data()), static_cast<DWORD>(relative.size()));
    RegCloseKey(key);
    EXPECT_EQ(CSerialPort::DevicePathForPort(3), "/dev/ttyUSB0");
    EXPECT_EQ(CSerialPort::DevicePathForPort(4), "/dev/ttyS3");  // not a path: ignored
}

TEST(SerialPort, OpensExclusivelyAndReadsWithinItsTimeouts) {
    readersim::PtyReader reader(readersim::Kind::Silent);
    CSerialPort port;
    ASSERT_TRUE(port.Open(reader.DevicePath()));
    CSerialPort second;
    EXPECT_FALSE(second.Open(reader.DevicePath()));
    EXPECT_FALSE(second.Open("/nonexistent/tty"));
    EXPECT_TRUE(port.SetLine(9600, 8, SerialParity::None, 1));
    EXPECT_FALSE(port.SetLine(1234, 8, SerialParity::None, 1));
    EXPECT_TRUE(port.Purge());
    SerialTimeouts t;
    t.readTotalMultiplier = 50;
    t.readTotalConstant = 100;
    t.writeTotalConstant = 100;
    port.SetTimeouts(t);

    std::uint8_t byte = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(&byte, 1), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // One byte at 50 ms plus the constant 100 ms makes 150 ms; the bound leaves 10 ms of slack.
    EXPECT_GE(waited, std::chrono::milliseconds(140));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));

    const std::uint8_t request[] = {0x01, 0x00, 0x00, 0x01, 0x38, 0x38};
    EXPECT_EQ(port.Write(request, sizeof request), 6);
    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(second.Open(reader.DevicePath()));  // free again once closed
}
