/*
 * Keeps a tree of keys and typed values in one JSON file in the root folder. The file is a flat
 * object: each member's name is a whole key path, and its value is an object of named values. A
 * handle holds a folder, a path and access rights but no data, so values are loaded from the file
 * anew on use. Reads take no lock, while changes go through ChangeHive, which locks, loads, edits
 * and replaces the file. Names match without regard to ASCII case, and names and data are stored
 * in a byte-to-text form that JSON can hold.
 */
#include "platform/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileCalls.h"

using Json = nlohmann::ordered_json;

// What an HKEY points to. Opened handles come from NewHandle and belong to the caller until
// RegCloseKey; no file stays open behind them.
struct RegistryKeyObject {
    std::string root;  // folder of the store; empty for the predefined root key
    std::string path;  // canonical key path, as spelled in the store
    REGSAM access = 0;
    bool predefined = false;
};

namespace {

// Static, so RegCloseKey does not delete it. Its root stays empty because ResolveKey asks
// RegistryRootFolder each time a key is opened from here.
RegistryKeyObject localMachine{"", "", KEY_ALL_ACCESS, true};

constexpr const char* kHiveName = "HKEY_LOCAL_MACHINE";
constexpr const char* kDefaultRoot = "/var/lib/marvessa/registry";

// Gives types readable names in the store. Types not listed are stored as numbers, and DecodeValue
// accepts numbers for listed ones as well, so adding a type here leaves existing stores readable.
struct TypeName {
    DWORD type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {REG_NONE, "REG_NONE"},     {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"}, {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},
};

// ASCII letters only, independent of the locale. The UTF-8 bytes of other characters are above
// 0x7F and stay as they are, so accented letters still differ by case.
char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// The member of object whose name matches name, or end().
Json::iterator FindMember(Json& object, std::string_view name) {
    // A linear search, because the JSON object's own lookup is case-sensitive. Of two names that
    // differ only in case, the first stored wins.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameName(it.key(), name))
            return it;
    return object.end();
}

// The components of a key path; empty components (doubled, leading or
// trailing backslashes) are dropped.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string JoinPath(const std::string& base, const std::string& name) {
    return base.empty() ? name : base + '\\' + name;
}

std::string CanonicalPath(const std::string& base, const std::string& subKey) {
    std::string result = base;
    for (const std::string& part : SplitPath(subKey))
        result = JoinPath(result, part);
    return result;
}

std::string HivePath(const std::string& root) {
    return root + "/" + kHiveName + ".json";
}

// Bytes as a JSON string: byte b is the character U+00bb.
std::string BytesToText(const std::uint8_t* data, std::size_t size) {
    // Bytes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9. The text is thus valid
    // UTF-8 for arbitrary bytes, which SaveHive needs, as dump throws on invalid UTF-8.
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

// Reverses BytesToText: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. The lead bytes 0xC2 and 0xC3 cover
// the values 0x80 to 0xFF; other or cut-off sequences give no result.
std::optional<std::vector<std::uint8_t>> TextToBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c < 0x80) {
            bytes.push_back(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(((c & 0x03) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3F)));
            ++i;
        } else {
            return std::nullopt;  // a character above U+00FF is no byte
        }
    }
    return bytes;
}

// Key paths and value names are byte strings too; the store keeps them in the
// same form as string data.
std::string StoredName(const std::string& name) {
    return BytesToText(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
}

Json EncodeValue(DWORD type, const std::uint8_t* data, DWORD size) {
    Json value = Json::object();
    value["type"] = Json(type);
    for (const TypeName& known : kTypeNames)
        if (known.type == type)
            value["type"] = known.name;
    // A four-byte REG_DWORD becomes a number, read with the lowest byte first: 01 02 00 00 is 513.
    // With another size it is kept as text, so its bytes survive.
    if (type == REG_DWORD && size == 4) {
        value["data"] = static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
                        (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    } else {
        value["data"] = BytesToText(data, size);
    }
    return value;
}

struct DecodedValue {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> bytes;
};

// Undoes EncodeValue and gives no result for what does not fit; callers report that as a corrupt
// store. The presence of both members is checked first, as indexing a const JSON object by a
// missing name is undefined.
std::optional<DecodedValue> DecodeValue(const Json& value) {
    if (!value.is_object() || !value.contains("type") || !value.contains("data"))
        return std::nullopt;
    DecodedValue decoded;
    const Json& type = value["type"];
    if (type.is_number_unsigned() && type.get<std::uint64_t>() <= std::numeric_limits<DWORD>::max()) {
        decoded.type = type.get<DWORD>();
    } else if (type.is_string()) {
        bool known = false;
        for (const TypeName& entry : kTypeNames)
            if (type.get_ref<const std::string&>() == entry.name) {
                decoded.type = entry.type;
                known = true;
            }
        if (!known)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const Json& data = value["data"];
    // A number is accepted for REG_DWORD alone, and laid out lowest byte first whatever the
    // machine's byte order: 513 gives 01 02 00 00.
    if (data.is_number_unsigned() && decoded.type == REG_DWORD &&
        data.get<std::uint64_t>() <= std::numeric_limits<DWORD>::max()) {
        const DWORD number = data.get<DWORD>();
        decoded.bytes = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                         static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    } else if (data.is_string()) {
        // A REG_DWORD may arrive here too, when EncodeValue stored one that was not four bytes
        // long.
        auto bytes = TextToBytes(data.get_ref<const std::string&>());
        if (!bytes || bytes->size() > std::numeric_limits<DWORD>::max())
            return std::nullopt;
        decoded.bytes = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return decoded;
}

// Reads the store; a missing file is an empty store.
LONG LoadHive(const std::string& root, Json& hive) {
    // Reading needs no lock: SaveHive renames a finished file into place, so an open sees the old
    // store or the new one, not a mixture.
    const std::string path = HivePath(root);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            hive = Json::object();
            return ERROR_SUCCESS;
        }
        return ERROR_REGISTRY_IO_FAILED;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            return ERROR_REGISTRY_IO_FAILED;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    // The false turns off exceptions; a syntax error, or an empty file, yields a discarded value
    // instead.
    hive = Json::parse(text, nullptr, false);
    if (hive.is_discarded() || !hive.is_object())
        return ERROR_REGISTRY_CORRUPT;
    // Each key must hold an object, which KeyValues and its callers rely on without checking. The
    // single values are not examined until DecodeValue.
    for (const auto& key : hive.items())
        if (!key.value().is_object())
            return ERROR_REGISTRY_CORRUPT;
    return ERROR_SUCCESS;
}

// Replaces the store file: temporary file, sync, rename, sync of the folder.
LONG SaveHive(const std::string& root, const Json& hive) {
    const std::string path = HivePath(root);
    const std::string temporary = path + ".tmp";
    // One fixed name is enough because ChangeHive holds the lock around this call; a leftover from
    // a process that died is truncated.
    const int fd = FileCalls::Open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return ERROR_REGISTRY_IO_FAILED;
    const std::string text = hive.dump(2) + "\n";
    const bool written = FileCalls::WriteAll(fd, text.data(), text.size()) && FileCalls::Sync(fd) == 0;
    // The rename comes last, so a failure up to that point leaves the old store untouched. close
    // runs in either case, and its result counts as part of the write.
    if (close(fd) != 0 || !written || FileCalls::Rename(temporary, path) != 0) {
        FileCalls::Remove(temporary);
        return ERROR_REGISTRY_IO_FAILED;
    }
    return FileCalls::SyncFolder(root) == 0 ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

// Read-modify-write of the store under the lock that every writing process
// takes. change returns a result code and sets changed when the store must be
// written back.
LONG ChangeHive(const std::string& root, const std::function<LONG(Json&, bool& changed)>& change) {
    // The lock lies in a file of its own: the store file is replaced at each save, and a lock on
    // the old file would not stop a process that opens the new one.
    const std::string lockPath = root + "/" + kHiveName + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // ENOENT means the root folder is missing. RegCreateKeyEx makes it beforehand; setting or
    // deleting a value does not.
    if (lock < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_REGISTRY_IO_FAILED;
    int locked;
    do {
        locked = flock(lock, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        close(lock);
        return ERROR_REGISTRY_IO_FAILED;
    }
    Json hive;
    // Loaded only once the lock is held, so that changes another writer has just saved are not
    // lost.
    LONG result = LoadHive(root, hive);
    bool changed = false;
    if (result == ERROR_SUCCESS)
        result = change(hive, changed);
    if (result == ERROR_SUCCESS && changed)
        result = SaveHive(root, hive);
    close(lock);  // releases the lock
    return result;
}

bool MakeFolders(const std::string& folder) {
    // Searching from index 1 passes over the leading slash: /var/lib/x is tried as /var, /var/lib
    // and /var/lib/x. A new folder is synced into its parent before going deeper.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (!prefix.empty() && FileCalls::MakeFolder(prefix, 0700) == 0) {
            if (FileCalls::SyncParentFolder(prefix) != 0)
                return false;
        } else if (!prefix.empty() && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    // EEXIST was accepted above for plain files as well, so the final path is checked to be a
    // folder.
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where a key opened below parent lives, and its path.
bool ResolveKey(HKEY parent, const std::string& subKey, std::string& root, std::string& path) {
    if (parent == nullptr)
        return false;
    root = parent->predefined ? RegistryRootFolder() : parent->root;
    // StoredName may run before the path is split: backslash is ASCII and unchanged by it, so the
    // separators survive.
    path = CanonicalPath(parent->path, StoredName(subKey));
    return true;
}

HKEY NewHandle(const std::string& root, const std::string& path, REGSAM access) {
    return new RegistryKeyObject{root, path, access, false};
}

// The values object of the open key in hive, or NULL when the key is gone.
Json* KeyValues(Json& hive, HKEY key) {
    auto it = FindMember(hive, key->path);
    return it == hive.end() ? nullptr : &it.value();
}

// The open key's value named valueName in hive: ERROR_KEY_DELETED when the
// key is gone, ERROR_FILE_NOT_FOUND (with values set) when the value is missing.
LONG FindValue(Json& hive, HKEY key, const std::string& valueName, Json*& values, Json::iterator& value) {
    values = KeyValues(hive, key);
    if (values == nullptr)
        return ERROR_KEY_DELETED;
    value = FindMember(*values, StoredName(valueName));
    return value == values->end() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

// Values live in the keys below the root key, and each use needs its right.
LONG CheckValueAccess(HKEY key, REGSAM right) {
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    // The rights are those requested when the handle was opened. An empty path is the root itself,
    // which holds no values.
    if (key->path.empty() || !(key->access & right))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_LOCAL_MACHINE = &localMachine;

std::string RegistryRootFolder() {
    // Read from the environment on each call; unset and empty both mean the default. Opened keys
    // keep the folder they were opened with.
    const char* root = std::getenv("MARVESSA_REGISTRY");
    return (root && *root) ? root : kDefaultRoot;
}

std::string RegistryStoreFile() {
    return HivePath(RegistryRootFolder());
}

LONG RegCheckStore() {
    Json hive;
    return LoadHive(RegistryRootFolder(), hive);
}

LONG RegOpenKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string root, path;
    if (!ResolveKey(key, subKey, root, path))
        return ERROR_INVALID_HANDLE;
    // The root key has no entry in the store, so an empty path opens without loading it.
    if (!path.empty()) {
        Json hive;
        if (const LONG loaded = LoadHive(root, hive); loaded != ERROR_SUCCESS)
            return loaded;
        auto it = FindMember(hive, path);
        if (it == hive.end())
            return ERROR_FILE_NOT_FOUND;
        // Takes the stored spelling: with Software\App stored, opening software\app gives a handle
        // to Software\App.
        path = it.key();
    }
    *result = NewHandle(root, path, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result, DWORD* disposition) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string root, path;
    if (!ResolveKey(key, subKey, root, path))
        return ERROR_INVALID_HANDLE;
    // An empty subKey gives the same path and reopens the key, which needs no right to create
    // sub-keys. The predefined key is exempt.
    if (!key->predefined && !(key->access & KEY_CREATE_SUB_KEY) && path != key->path)
        return ERROR_ACCESS_DENIED;
    if (!MakeFolders(root))
        return ERROR_REGISTRY_IO_FAILED;
    bool created = false;
    const LONG changed = ChangeHive(root, [&](Json& hive, bool& dirty) {
        // Every key on the path exists, as its parents do.
        std::string prefix;
        // SplitPath runs once, so path can be replaced after the loop. With Software stored,
        // software\App first finds Software and then creates Software\App: new keys go under the
        // existing spelling of their parent.
        for (const std::string& part : SplitPath(path)) {
            const std::string wanted = JoinPath(prefix, part);
            auto it = FindMember(hive, wanted);
            if (it == hive.end()) {
                hive[wanted] = Json::object();
                prefix = wanted;
                created = dirty = true;
            } else {
                prefix = it.key();
            }
        }
        path = prefix;
        return ERROR_SUCCESS;
    });
    if (changed != ERROR_SUCCESS)
        return changed;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(root, path, access);
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const std::string& valueName, DWORD* type, std::uint8_t* data, DWORD* dataSize) {
    if (const LONG access = CheckValueAccess(key, KEY_QUERY_VALUE); access != ERROR_SUCCESS)
        return access;
    if (data != nullptr && dataSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    Json hive;
    if (const LONG loaded = LoadHive(key->root, hive); loaded != ERROR_SUCCESS)
        return loaded;
    Json* values = nullptr;
    Json::iterator it;
    if (const LONG found = FindValue(hive, key, valueName, values, it); found != ERROR_SUCCESS)
        return found;
    const auto decoded = DecodeValue(it.value());
    if (!decoded)
        return ERROR_REGISTRY_CORRUPT;
    if (type)
        *type = decoded->type;
    const DWORD size = static_cast<DWORD>(decoded->bytes.size());
    LONG result = ERROR_SUCCESS;
    if (data != nullptr) {
        // With too small a buffer nothing is copied, but the type and the needed size are still
        // reported, so the caller can retry. A null data asks for the size alone.
        if (*dataSize < size)
            result = ERROR_MORE_DATA;
        else if (size > 0)
            std::memcpy(data, decoded->bytes.data(), size);
    }
    if (dataSize)
        *dataSize = size;
    return result;
}

LONG RegEnumValueNames(HKEY key, std::vector<std::string>& names) {
    names.clear();
    if (const LONG access = CheckValueAccess(key, KEY_QUERY_VALUE); access != ERROR_SUCCESS)
        return access;
    Json hive;
    if (const LONG loaded = LoadHive(key->root, hive); loaded != ERROR_SUCCESS)
        return loaded;
    const Json* values = KeyValues(hive, key);
    if (values == nullptr)
        return ERROR_KEY_DELETED;
    for (auto it = values->begin(); it != values->end(); ++it) {
        // Names go back from the stored form to the caller's bytes. An error midway leaves those
        // gathered so far in names.
        const auto bytes = TextToBytes(it.key());
        if (!bytes)
            return ERROR_REGISTRY_CORRUPT;
        names.emplace_back(bytes->begin(), bytes->end());
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const std::string& valueName, DWORD type, const std::uint8_t* data, DWORD dataSize) {
    if (const LONG access = CheckValueAccess(key, KEY_SET_VALUE); access != ERROR_SUCCESS)
        return access;
    if (data == nullptr && dataSize != 0)
        return ERROR_INVALID_PARAMETER;
    const Json encoded = EncodeValue(type, data, dataSize);
    return ChangeHive(key->root, [&](Json& hive, bool& changed) {
        Json* values = nullptr;
        Json::iterator it;
        const LONG found = FindValue(hive, key, valueName, values, it);
        // An existing value is overwritten in place and keeps its stored spelling and position; a
        // new one is added at the end under the caller's spelling. Setting an identical value
        // still rewrites the store.
        if (found == ERROR_SUCCESS)
            it.value() = encoded;
        else if (found == ERROR_FILE_NOT_FOUND)
            (*values)[StoredName(valueName)] = encoded;
        else
            return found;
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, const std::string& valueName) {
    if (const LONG access = CheckValueAccess(key, KEY_SET_VALUE); access != ERROR_SUCCESS)
        return access;
    return ChangeHive(key->root, [&](Json& hive, bool& changed) {
        Json* values = nullptr;
        Json::iterator it;
        // Deleting a missing value returns ERROR_FILE_NOT_FOUND and, with changed still false,
        // writes nothing.
        if (const LONG found = FindValue(hive, key, valueName, values, it); found != ERROR_SUCCESS)
            return found;
        values->erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key) {
    if (key == nullptr)
        return ERROR_INVALID_HANDLE;
    // Opened handles are freed here and must not be used or closed again; closing the predefined
    // key does nothing.
    if (!key->predefined)
        delete key;
    return ERROR_SUCCESS;
}
