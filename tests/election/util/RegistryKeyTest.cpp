/*
 * Checks CRegistryKey against a scoped store that can be written through the class, through the
 * raw registry calls or as a JSON file. The raw routes create values that the setters would not,
 * such as unterminated strings and numbers out of range. A rule runs through the queries: the last
 * argument says whether a missing value is an error, but a damaged, mistyped or oversized value
 * throws either way. When a query fails, the caller's variable keeps its earlier contents.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"

using testsupport::ScopedRegistryRoot;

namespace {

const std::string kProductKey = "Software\\Quorvane\\Marvessa";

// As a member, m_root is constructed before the constructor body runs, so the product key is
// created inside the scoped store. A failure is thrown because ASSERT macros cannot be used in a
// constructor.
class RegistryKeyTest : public ::testing::Test {
protected:
    RegistryKeyTest() {
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the product key");
        RegCloseKey(key);
    }

    // The raw type and size of a value, as the store keeps it.
    static std::pair<DWORD, DWORD> TypeAndSize(const std::string& name) {
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &key);
        DWORD type = REG_NONE, size = 0;
        // Passing no data buffer asks for the type and size alone. If the value is missing, the
        // initial REG_NONE and 0 are what the caller sees.
        RegQueryValueEx(key, name, &type, nullptr, &size);
        RegCloseKey(key);
        return {type, size};
    }

    ScopedRegistryRoot m_root;
};

// Returning a text for both outcomes lets a missing exception show up as an ordinary mismatch in
// EXPECT_EQ.
std::string ThrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const CException& e) {
        return CaughtErrorText(e);
    }
    return "(nothing thrown)";
}

}  // namespace

TEST_F(RegistryKeyTest, AKeyThatCannotBeOpenedIsNamedWithItsCauseAndNotHeld) {
    EXPECT_EQ(ThrownText([] { CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey + "\\Vurododazu Castwell"); }),
              "Failed to open registry entry Software\\Quorvane\\Marvessa\\Vurododazu Castwell because it is missing");
    // The percent signs must come out unchanged, which shows that the name is inserted as data and
    // not used as a format string. The null parent handle is what produces error 6.
    EXPECT_EQ(ThrownText([] { CRegistryKey key(nullptr, "%s%s%n"); }),
              "Failed to open registry entry %s%s%n because it cannot be used (error 6)");
}

// A damaged value is named as such; a settings file that cannot be read at
// all is named instead of the key or value.
TEST_F(RegistryKeyTest, ADamagedValueOrSettingsFileIsNamed) {
    const std::string file = (m_root.path() / "HKEY_LOCAL_MACHINE.json").string();
    // 4294967296 is one more than a DWORD can hold, so the entry is valid JSON but not a valid
    // value.
    testsupport::WriteFileBytes(file, R"({"Software\\Quorvane\\Marvessa": {"ProtCounter": {"type": "REG_DWORD", "data": 4294967296}}})");
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    DWORD value = 0;
    EXPECT_EQ(ThrownText([&] { key.QueryDWORD("ProtCounter", value, true); }),
              "Failed to query registry entry ProtCounter because it is damaged in the settings file " + file);
    // The key stays open while its file is overwritten, so the next query shows that the damage is
    // noticed after opening. It throws even though the value is optional.
    testsupport::WriteFileBytes(file, "{ not json");
    EXPECT_EQ(ThrownText([&] { key.QueryDWORD("ProtCounter", value, false); }),
              "Failed to query registry entry ProtCounter because the settings file " + file + " is damaged");
    EXPECT_EQ(ThrownText([] { CRegistryKey other(HKEY_LOCAL_MACHINE, kProductKey); }),
              "Failed to open registry entry Software\\Quorvane\\Marvessa because the settings file " + file +
                  " is damaged");
}

TEST_F(RegistryKeyTest, AMissingOptionalValueKeepsTheDefaultAndARequiredOneIsNamed) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    DWORD shutdown = 1;
    // False tells the caller that the default was kept, which the unchanged variable alone could
    // not show.
    EXPECT_FALSE(key.QueryDWORD("Shutdown", shutdown, false));
    EXPECT_EQ(shutdown, 1u);
    std::string printer = "default";
    EXPECT_FALSE(key.QueryString("PrinterComPort", printer, false));
    EXPECT_EQ(printer, "default");

    EXPECT_EQ(ThrownText([&] { key.QueryDWORD("Shutdown", shutdown, true); }),
              "Failed to query registry entry Shutdown because it is missing");
    EXPECT_EQ(ThrownText([&] { key.QueryString("%s%n", printer, true); }),
              "Failed to query registry entry %s%n because it is missing");
    EXPECT_EQ(shutdown, 1u);
    EXPECT_EQ(printer, "default");
}

TEST_F(RegistryKeyTest, StringsUpToTheBufferReadBackAndLongerOrMistypedOnesFail) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    // Writes the bytes exactly as given, without the terminating zero that SetString adds. The
    // lambda returns nothing because ASSERT_EQ needs a void function.
    auto setText = [&key](const char* name, DWORD type, const std::string& bytes) {
        ASSERT_EQ(RegSetValueEx(key.GetHandle(), name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    };
    // With its zero this string takes 1024 bytes and just fits the buffer; the next one takes 1025
    // and is refused.
    const std::string longest(1023, 'a');
    key.SetString("Longest", longest);
    key.SetString("TooLong", std::string(1024, 'b'));
    // Here 1024 bytes carry no zero at all, and the whole of them must be returned without reading
    // past the end.
    setText("Unterminated", REG_SZ, std::string(1024, 'c'));
    // The explicit length of 5 keeps the zero in the middle, where reading stops and gives "ab".
    setText("Embedded", REG_SZ, std::string("ab\0cd", 5));
    // The six bytes include the closing zero. The text must come back as "$HOME", not as the
    // variable's value.
    setText("Expandable", REG_EXPAND_SZ, std::string("$HOME", 6));
    key.SetDWORD("Number", 0x00343332);  // "234" and a zero, but a number
    key.SetBinaryValue("Binary", {'a', 'b', 0});

    struct Case {
        const char* name;
        std::string expected;
    };
    for (const Case& c : std::initializer_list<Case>{{"Longest", longest},
                                                     {"Unterminated", std::string(1024, 'c')},
                                                     {"Embedded", "ab"},
                                                     {"Expandable", "$HOME"}}) {
        std::string value;
        EXPECT_TRUE(key.QueryString(c.name, value, true)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
    for (const Case& c : std::initializer_list<Case>{{"TooLong", "it is longer than 1023 characters"},
                                                     {"Number", "it is stored as a DWORD, not as a string"},
                                                     {"Binary", "it is stored as binary data, not as a string"}}) {
        std::string value = "kept";
        // The value is optional here, yet the call throws: a wrong type or length is not treated
        // as a missing value.
        EXPECT_EQ(ThrownText([&] { key.QueryString(c.name, value, false); }),
                  std::string("Failed to query registry entry ") + c.name + " because " + c.expected);
        EXPECT_EQ(value, "kept");
    }
}

TEST_F(RegistryKeyTest, QueryDWORDTakesOnlyAFourByteNumber) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    key.SetDWORD("Counter", 0xDEADBEEF);
    // The low byte comes first, so 1, 0, 0, 0 reads as 1; a binary value of four bytes is accepted
    // as a number.
    key.SetBinaryValue("Allow Challenge", {1, 0, 0, 0});  // the station's options are 4-byte binary values
    key.SetString("TextZero", "0");
    key.SetString("TextOfFour", "abc");  // four bytes with its zero, but text
    key.SetBinaryValue("OneByte", {0});
    key.SetBinaryValue("EightBytes", {0, 0, 0, 0, 0, 0, 0, 0});

    DWORD value = 0;
    EXPECT_TRUE(key.QueryDWORD("Counter", value, true));
    EXPECT_EQ(value, 0xDEADBEEF);
    EXPECT_TRUE(key.QueryDWORD("Allow Challenge", value, true));
    EXPECT_EQ(value, 1u);
    const std::pair<const char*, const char*> refused[] = {
        {"TextZero", "it is stored as a string, not as a DWORD"},
        {"TextOfFour", "it is stored as a string, not as a DWORD"},
        {"OneByte", "it is 1 byte long, not the 4 bytes of a DWORD"},
        {"EightBytes", "it is 8 bytes long, not the 4 bytes of a DWORD"},
    };
    for (const auto& c : refused) {
        // Starting from 7 again before each query shows that a refused value, even one made of
        // zeros, never reaches the variable.
        value = 7;
        EXPECT_EQ(ThrownText([&] { key.QueryDWORD(c.first, value, false); }),
                  std::string("Failed to query registry entry ") + c.first + " because " + c.second);
        EXPECT_EQ(value, 7u) << c.first;
    }
}

TEST_F(RegistryKeyTest, SettersWriteTheirTypes) {
    {
        // The inner scope ends the key's lifetime before the values are looked up again through a
        // separate handle.
        CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
        key.SetString("SysDir", "/sys/");
        key.SetString("PrinterComPort", "");
        key.SetDWORD("ProtCounter", 5);
        key.SetBinaryValue("PrintReverse", {1});
    }
    EXPECT_EQ(TypeAndSize("SysDir"), std::make_pair(REG_SZ, DWORD(6)));  // terminating zero included
    // Even an empty string is stored as one byte, its terminating zero, which sets it apart from a
    // missing value.
    EXPECT_EQ(TypeAndSize("PrinterComPort"), std::make_pair(REG_SZ, DWORD(1)));
    EXPECT_EQ(TypeAndSize("ProtCounter"), std::make_pair(REG_DWORD, DWORD(4)));
    EXPECT_EQ(TypeAndSize("PrintReverse"), std::make_pair(REG_BINARY, DWORD(1)));
}

TEST_F(RegistryKeyTest, FailedWritesAndClosedKeysRaiseTheirTexts) {
    // The key opens normally for reading; the refusal comes later, at the individual writes.
    CRegistryKey reader(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ);
    EXPECT_EQ(ThrownText([&] { reader.SetString("SysDir", "/x/"); }), "Failed to set registry entry SysDir");
    EXPECT_EQ(ThrownText([&] { reader.SetDWORD("ProtCounter", 1); }), "Failed to set registry entry ProtCounter");
    EXPECT_EQ(ThrownText([&] { reader.SetBinaryValue("Allow Audira", {0, 0, 0, 0}); }),
              "Failed to set registry entry Allow Audira");

    CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
    key.SetDWORD("Shutdown", 0);
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(key.GetHandle(), nullptr);
    // A second Close must succeed without doing anything, since the handle is already null.
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
    DWORD value = 1;
    // A closed key raises an error even for an optional value, so it cannot be mistaken for a
    // missing setting.
    EXPECT_EQ(ThrownText([&] { key.QueryDWORD("Shutdown", value, false); }),
              "Failed to query registry entry Shutdown because it cannot be used (error 6)");
}
