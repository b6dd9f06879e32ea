/*
 * Checks a registry kept in a JSON file by driving its API from one process and from several. Each
 * test first takes a ScopedRegistryRoot, which points the store at a folder of its own. Small
 * helpers turn text and numbers into the raw bytes the API takes, and Query reads them back with
 * their type. Tests that need another process fork one with StartChild and learn its fate from
 * WaitChild; the child inherits the environment, so both sides meet in the same store. Open keys
 * are plain handles that the tests close themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "platform/Registry.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedRegistryRoot;
using testsupport::WriteFileBytes;

namespace {

const std::string kProductKey = "Software\\Quorvane\\Marvessa";

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Runs body in a child process; the child's exit status is 0 when body
// returned and 1 when it threw.
pid_t StartChild(const std::function<void()>& body) {
    // The child starts with a copy of the parent's memory, so body can use captured variables, but
    // its changes to them never reach the parent. Results have to travel through the store or the
    // exit status.
    const pid_t pid = fork();
    if (pid == 0) {
        int status = 0;
        try {
            body();
        } catch (...) {
            status = 1;
        }
        // _exit skips the exit handlers and stream flushing inherited from the test runner, and
        // keeps the child from returning into the rest of the test.
        _exit(status);
    }
    return pid;
}

// Returns the raw wait status, not the exit code. It is 0 only for a normal exit with code 0, so
// comparing with 0 also catches a child killed by a signal.
int WaitChild(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Throws instead of using a test assertion, because it also runs in forked children: there the
// exception becomes exit status 1, which the parent can see, while a recorded test failure would
// stay in the child.
HKEY CreateKey(const std::string& path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, access, &key) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create " + path);
    return key;
}

// Hands back the result code for tests that expect a refusal; SetOrThrow is for writes that must
// succeed.
LONG Set(HKEY key, const std::string& name, DWORD type, const Bytes& data) {
    return RegSetValueEx(key, name, type, data.data(), static_cast<DWORD>(data.size()));
}

void SetOrThrow(HKEY key, const std::string& name, DWORD type, const Bytes& data) {
    if (Set(key, name, type, data) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set " + name);
}

// Lays the number out lowest byte first, the order AsDword reads: 0x8001002A becomes 2A 00 01 80.
void SetDword(HKEY key, const std::string& name, DWORD value) {
    SetOrThrow(key, name, REG_DWORD,
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

struct Value {
    LONG result = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    Bytes data;
};

// Asks twice: a null buffer yields the type and size, then a buffer of that size receives the
// data. If the first call fails, its error is returned with empty data, so callers check result
// before trusting the bytes.
Value Query(HKEY key, const std::string& name) {
    Value value;
    DWORD size = 0;
    value.result = RegQueryValueEx(key, name, &value.type, nullptr, &size);
    if (value.result != ERROR_SUCCESS)
        return value;
    value.data.resize(size);
    value.result = RegQueryValueEx(key, name, &value.type, value.data.data(), &size);
    return value;
}

DWORD AsDword(const Bytes& data) {
    // A size other than 4 gives 0xFFFFFFFF, which fails the comparisons with small numbers instead
    // of reading past the end. The top byte is widened to DWORD first, since shifting 0x80 or more
    // by 24 would not fit a signed int.
    return data.size() != 4 ? 0xFFFFFFFFu : data[0] | (data[1] << 8) | (data[2] << 16) | (DWORD(data[3]) << 24);
}

struct TypedValue {
    const char* name;
    DWORD type;
    Bytes data;
};

// One table serves both the writing child and the reading parent, so the two cannot drift apart.
// The explicit string lengths count the closing zero byte: "/srv/marvessa/sys/" has 18 characters
// and is stored as 19 bytes. Without them the std::string would stop before that zero.
const std::vector<TypedValue>& TypedValues() {
    static const std::vector<TypedValue> values = {
        {"ProtCounter", REG_DWORD, {0x2A, 0x00, 0x01, 0x80}},
        {"SysDir", REG_SZ, ToBytes(std::string("/srv/marvessa/sys/\0", 19))},
        {"Owner", REG_SZ, ToBytes(std::string("M\xFCller \x80\0", 9))},  // Windows-1252 bytes stay bytes
        {"PrintReverse", REG_BINARY, {0x01}},
        {"Blob", REG_BINARY, {0x00, 0x7F, 0x80, 0xC3, 0xFF, 0x00}},
        {"Empty", REG_BINARY, {}},
        {"ShortNumber", REG_DWORD, {0x05, 0x00}},  // a DWORD type of another size stays as written
        {"Path", REG_EXPAND_SZ, ToBytes(std::string("%HOME%\0", 7))},
        {"Odd", 0x1234, {0x09}},
        {"Gr\xFC\xDF \x80", REG_SZ, ToBytes(std::string("x\0", 2))},  // so do names
    };
    return values;
}

}  // namespace

TEST(Registry, TypedValuesWrittenByOneProcessAreReadByAnother) {
    ScopedRegistryRoot root;
    const pid_t writer = StartChild([] {
        HKEY key = CreateKey(kProductKey + "\\Vurododazu Castwell");
        // The key is opened later as CAF\xE9. Only the ASCII letters change case there; the byte
        // E9 is the same in both spellings.
        RegCloseKey(CreateKey(kProductKey + "\\Caf\xE9"));
        for (const TypedValue& value : TypedValues())
            SetOrThrow(key, value.name, value.type, value.data);
        RegCloseKey(key);
    });
    // The writer must have finished before the parent reads, and a status of 0 shows that none of
    // its writes threw.
    ASSERT_EQ(WaitChild(writer), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey + "\\Vurododazu Castwell", KEY_READ, &key), ERROR_SUCCESS);
    for (const TypedValue& expected : TypedValues()) {
        SCOPED_TRACE(expected.name);
        const Value read = Query(key, expected.name);
        EXPECT_EQ(read.result, ERROR_SUCCESS);
        EXPECT_EQ(read.type, expected.type);
        EXPECT_EQ(read.data, expected.data);
    }
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey + "\\CAF\xE9", KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    // The store is a readable file: a 4-byte number is a JSON number, text is text.
    const auto hive = nlohmann::json::parse(ReadFileBytes(root.path() / "HKEY_LOCAL_MACHINE.json"));
    const auto& values = hive.at(kProductKey + "\\Vurododazu Castwell");
    EXPECT_EQ(values.at("ProtCounter").at("type"), "REG_DWORD");
    // The bytes 2A 00 01 80 read lowest first. The top bit is set, so a store that treated the
    // number as signed would show a negative value here.
    EXPECT_EQ(values.at("ProtCounter").at("data"), 0x8001002A);
    EXPECT_EQ(values.at("SysDir").at("data"), std::string("/srv/marvessa/sys/\0", 19));
}

TEST(Registry, QueryReportsSizeTypeAndTooSmallBuffers) {
    ScopedRegistryRoot root;
    HKEY key = CreateKey(kProductKey);
    ASSERT_EQ(Set(key, "MainDir", REG_SZ, ToBytes(std::string("/main/\0", 7))), ERROR_SUCCESS);

    DWORD type = REG_NONE, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "MainDir", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 7u);

    // One byte short of the 7 needed, which is the closest failing size. The filler shows whether
    // a partial copy took place.
    std::uint8_t small[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueEx(key, "MainDir", nullptr, small, &size), ERROR_MORE_DATA);
    // On ERROR_MORE_DATA the size variable changes from the 6 offered to the 7 required, so a
    // caller can enlarge its buffer and retry.
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(small[0], 'x');  // nothing copied

    EXPECT_EQ(Query(key, "Missing").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(key, "maindir").data, ToBytes(std::string("/main/\0", 7)));  // names ignore case

    // A new value replaces the old one, type included; a deleted one is gone.
    SetDword(key, "MAINDIR", 3);
    EXPECT_EQ(Query(key, "MainDir").type, REG_DWORD);
    EXPECT_EQ(RegDeleteValue(key, "MainDir"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "MainDir").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key, "MainDir"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, OpeningNeedsAnExistingKeyAndCreatingMakesTheWholePath) {
    ScopedRegistryRoot root;
    // Starts as a non-null dummy, so the null check below proves that a failed open clears the
    // handle rather than leaving it alone.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProductKey + "\\Vurododazu Castwell", KEY_ALL_ACCESS, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // Different case and a trailing backslash still name the key just created, so the disposition
    // must report an existing one.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\quorvane\\Marvessa\\", KEY_ALL_ACCESS, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    // A sub-key opened below an open key is the same key as the full path.
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyEx(key, "Vurododazu Castwell", KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
    SetDword(sub, "ProtCounter", 9);
    RegCloseKey(sub);
    // Nobody created this middle key by name; it has to exist because a deeper path was created
    // through it.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane", KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey + "\\vurododazu castwell", KEY_READ, &sub), ERROR_SUCCESS);
    EXPECT_EQ(AsDword(Query(sub, "ProtCounter").data), 9u);
    RegCloseKey(sub);

    EXPECT_EQ(RegOpenKeyEx(key, "Vurododazu Rollwright", KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, EachUseNeedsItsAccessRight) {
    ScopedRegistryRoot root;
    RegCloseKey(CreateKey(kProductKey));
    HKEY reader = nullptr, writer = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_SET_VALUE, &writer), ERROR_SUCCESS);

    EXPECT_EQ(Set(reader, "Shutdown", REG_DWORD, {0, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(reader, "Shutdown"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(reader, "New", KEY_READ, &sub), ERROR_ACCESS_DENIED);
    // The write succeeds before the two queries, so the value exists and the writer's refusal can
    // only come from its missing read right.
    EXPECT_EQ(Set(writer, "Shutdown", REG_DWORD, {0, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(Query(writer, "Shutdown").result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(Query(reader, "Shutdown").result, ERROR_SUCCESS);

    // The root key holds no values, and a null key is no key.
    EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, "X", REG_BINARY, {1}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Query(nullptr, "X").result, ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(nullptr, kProductKey, KEY_READ, &sub), ERROR_INVALID_HANDLE);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST(Registry, AnUnreadableStoreIsReportedAndNeverReplaced) {
    ScopedRegistryRoot root;
    // This handle is opened while the store is still sound. It lets the loops test reads and
    // writes on damaged data, which a fresh open would refuse earlier.
    HKEY key = CreateKey(kProductKey);
    SetDword(key, "Shutdown", 0);
    const auto hiveFile = root.path() / "HKEY_LOCAL_MACHINE.json";
    const std::vector<std::string> damagedStores = {
        ReadFileBytes(hiveFile).substr(0, 20),  // cut short
        "[1, 2]",
        R"({"Software\\Quorvane\\Marvessa": 5})",
    };
    // The three stores fail at different depths: text that is not complete JSON, valid JSON that
    // is not an object, and an object whose key holds a number instead of values.
    for (const std::string& store : damagedStores) {
        SCOPED_TRACE(store);
        WriteFileBytes(hiveFile, store);
        HKEY other = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &other), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Else", KEY_ALL_ACCESS, &other), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(Query(key, "Shutdown").result, ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(Set(key, "Shutdown", REG_BINARY, {1}), ERROR_REGISTRY_CORRUPT);
        // Neither the refused create nor the refused write may touch the file, so whatever can
        // still be recovered from it stays there.
        EXPECT_EQ(ReadFileBytes(hiveFile), store);
    }

    // A damaged value is an error of its own; the others stay usable.
    const std::vector<std::string> damagedValues = {
        R"({"type": "REG_WHATEVER", "data": 0})",
        R"({"type": "REG_BINARY", "data": "\u0100"})",
        R"({"type": "REG_SZ", "data": 5})",
        R"({"type": "REG_DWORD"})",
    };
    // In turn: an unknown type name, a character above 0xFF that fits no byte, a number where text
    // belongs, and no data at all.
    for (const std::string& value : damagedValues) {
        SCOPED_TRACE(value);
        WriteFileBytes(hiveFile, R"({"Software\\Quorvane\\Marvessa": {"Shutdown": )" + value + "}}");
        EXPECT_EQ(Query(key, "Shutdown").result, ERROR_REGISTRY_CORRUPT);
        // SetDword throws on failure, so this line also proves that a damaged neighbour does not
        // block a write to the same key.
        SetDword(key, "Other", 1);
        EXPECT_EQ(AsDword(Query(key, "Other").data), 1u);
    }
    RegCloseKey(key);
}

TEST(Registry, TheRootFolderComesFromTheEnvironmentAtOpening) {
    ScopedRegistryRoot first;
    HKEY key = CreateKey(kProductKey);
    SetDword(key, "Shutdown", 0);
    {
        // Redirects the environment to a second folder until the block ends. The first root must
        // be back afterwards, even though the variable is emptied and then unset in between.
        ScopedRegistryRoot second;
        EXPECT_EQ(RegistryRootFolder(), second.path().string());
        // The open key stays in the store it was opened in.
        EXPECT_EQ(AsDword(Query(key, "Shutdown").data), 0u);
        HKEY elsewhere = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &elsewhere), ERROR_FILE_NOT_FOUND);
        setenv("MARVESSA_REGISTRY", "", 1);
        EXPECT_EQ(RegistryRootFolder(), "/var/lib/marvessa/registry");
        unsetenv("MARVESSA_REGISTRY");
        EXPECT_EQ(RegistryRootFolder(), "/var/lib/marvessa/registry");
    }
    EXPECT_EQ(RegistryRootFolder(), first.path().string());
    RegCloseKey(key);

    // A root folder that does not exist yet is made when the first key is created.
    const std::string nested = (first.path() / "a/b").string();
    // Two folder levels are missing here. Opening must report the key as not found, and only the
    // create that follows may make them.
    setenv("MARVESSA_REGISTRY", nested.c_str(), 1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    key = CreateKey(kProductKey);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::is_regular_file(first.path() / "a/b/HKEY_LOCAL_MACHINE.json"));
    // Restores the variable to the value it had while first was alone in charge, undoing the
    // nested path.
    setenv("MARVESSA_REGISTRY", first.path().c_str(), 1);
}

TEST(Registry, ConcurrentWritersInTwoProcessesLoseNothing) {
    ScopedRegistryRoot root;
    RegCloseKey(CreateKey(kProductKey));
    constexpr int kPerWriter = 60;
    // Builds the body for one child. The prefix is captured by value because the parameter is gone
    // by the time the returned function runs.
    auto writer = [](const std::string& prefix) {
        return [prefix] {
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
                throw std::runtime_error("open");
            for (int i = 0; i < kPerWriter; ++i)
                SetDword(key, prefix + std::to_string(i), static_cast<DWORD>(i));
            RegCloseKey(key);
        };
    };
    const pid_t a = StartChild(writer("A"));
    // Both children start before either is waited for, so their writes can overlap. The names
    // differ (A0 to A59, B0 to B59), so a missing one means that one writer put back a store
    // without the other's change.
    const pid_t b = StartChild(writer("B"));
    ASSERT_EQ(WaitChild(a), 0);
    ASSERT_EQ(WaitChild(b), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, &key), ERROR_SUCCESS);
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kPerWriter; ++i) {
            const Value value = Query(key, prefix + std::to_string(i));
            EXPECT_EQ(value.result, ERROR_SUCCESS) << prefix << i;
            EXPECT_EQ(AsDword(value.data), DWORD(i)) << prefix << i;
        }
    RegCloseKey(key);
}

// A writer killed at a random point leaves the store with the last value that
// was written or the one before it, and the store keeps working.
TEST(Registry, AWriteKilledAtAnyPointLeavesTheOldOrTheNewValue) {
    ScopedRegistryRoot root;
    const std::string keyPath = kProductKey + "\\Vurododazu Castwell";
    HKEY key = CreateKey(keyPath);
    // Both values exist before the first run, since a child may be killed before it writes and the
    // queries below must still succeed. The zeros match the initial counter and recorded.
    SetDword(key, "ProtCounter", 0);
    SetOrThrow(key, "LastBallot", REG_SZ, ToBytes(std::string("0\0", 2)));

    // The fixed seed repeats the same series of delays, though where a kill lands still depends on
    // scheduling.
    std::mt19937 random(20261217);
    DWORD counter = 0, recorded = 0;
    int killedWhileWriting = 0;
    for (int run = 0; run < 80; ++run) {
        SCOPED_TRACE(run);
        const DWORD start = counter;
        // The child reads its own copy of start, so each run continues from the number the last
        // one left in the store.
        const pid_t child = StartChild([&] {
            HKEY own = nullptr;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, KEY_ALL_ACCESS, &own) != ERROR_SUCCESS)
                _exit(2);
            // The counter goes first, then the text that records it.
            for (DWORD next = start + 1;; ++next) {
                SetDword(own, "ProtCounter", next);
                const std::string text = std::to_string(next);
                SetOrThrow(own, "LastBallot", REG_SZ, ToBytes(std::string(text.c_str(), text.size() + 1)));
            }
        });
        // A failed fork returns -1, and kill with -1 would signal every process this user may
        // signal, so the test must stop here first.
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        kill(child, SIGKILL);
        // Waiting ensures the child is gone before the store is read, so the two queries below see
        // one settled state.
        const int status = WaitChild(child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;

        const Value number = Query(key, "ProtCounter");
        const Value text = Query(key, "LastBallot");
        ASSERT_EQ(number.result, ERROR_SUCCESS);
        ASSERT_EQ(text.result, ERROR_SUCCESS);
        ASSERT_EQ(number.type, REG_DWORD);
        ASSERT_EQ(text.type, REG_SZ);
        counter = AsDword(number.data);
        ASSERT_GE(counter, start);
        ASSERT_FALSE(text.data.empty());
        // The closing zero is what lets stoul read the bytes as a C string without running past
        // them.
        ASSERT_EQ(text.data.back(), 0);
        // The text is the counter's value, the one before it, or (when the
        // child was killed before it wrote its first text) the earlier text.
        const DWORD previous = recorded;
        recorded = static_cast<DWORD>(std::stoul(reinterpret_cast<const char*>(text.data.data())));
        // If a child writes counter 9 and dies before its text, recorded is 8 and 8 + 1 == 9
        // holds. If the next child writes 10 and dies at once, the text is still 8: it equals
        // previous, and 10 <= 9 + 1 allows it. A larger gap would mean a lost text.
        ASSERT_TRUE(recorded == counter || recorded + 1 == counter || (recorded == previous && counter <= start + 1))
            << recorded << " " << counter;
        // Counts runs that advanced the counter; if there were none, the checks above would have
        // compared nothing but the starting values.
        if (counter > start)
            ++killedWhileWriting;
    }
    EXPECT_GT(killedWhileWriting, 0);  // the child got to write in some runs

    // The next write works and is read back.
    SetDword(key, "ProtCounter", counter + 1);
    // Read through the parent's handle, which was opened before the first kill and must have
    // stayed usable through all the runs.
    EXPECT_EQ(AsDword(Query(key, "ProtCounter").data), counter + 1);
    RegCloseKey(key);
}
