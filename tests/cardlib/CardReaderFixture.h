#pragma once
// A simulated reader on a pseudo-terminal named by the COM1 setting, and the
// caller's handle slot, as a program holds them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReaderSimulator.h"
#include "TestSupport.h"
#include "cardlib/Passlet.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

inline void SetComPortSetting(int number, const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::string value = path + '\0';
    ASSERT_EQ(RegSetValueEx(key, "COM" + std::to_string(number), REG_SZ,
                            reinterpret_cast<const std::uint8_t*>(value.data()), static_cast<DWORD>(value.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SetSettingNumber(const std::string& name, DWORD number) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const std::uint8_t*>(&number), sizeof number),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SetSettingText(const std::string& name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::string value = text + '\0';
    ASSERT_EQ(RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const std::uint8_t*>(value.data()),
                            static_cast<DWORD>(value.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Serial time-outs and pauses at this percentage of their real length: a
// silent request costs about 200 ms, the end of each reply about 20 ms.
constexpr DWORD kTestTimePercent = 5;

class CardReaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (slot >= 0)
            CloseVekHandler(&slot);
        SetMessageBoxPresenter({});
    }

    void SetUp() override { SetSettingNumber("ReaderTimePercent", kTestTimePercent); }

    // Starts a reader of the given kind on COM1 and opens it.
    void Attach(readersim::Kind kind, bool card = false) {
        Start(kind, card);
        ASSERT_EQ(OpenVekHandler(&slot, 0), 0);
        ASSERT_GE(slot, 0);
    }

    // Starts a reader of the given kind on COM1 without opening it.
    void Start(readersim::Kind kind, bool card = false) {
        reader = std::make_unique<readersim::PtyReader>(kind);
        reader->With([card](readersim::ReaderModel& m) { m.cardPresent = card; });
        SetComPortSetting(1, reader->DevicePath());
    }

    void Insert(const readersim::SimCard& card) {
        reader->With([&card](readersim::ReaderModel& m) { m.Insert(card); });
    }

    void SetCard(bool present) {
        reader->With([present](readersim::ReaderModel& m) { m.cardPresent = present; });
    }

    testsupport::ScopedRegistryRoot settings;
    std::unique_ptr<readersim::PtyReader> reader;
    std::int32_t slot = -1;
};
