#pragma once
// The settings store: a typed key/value store shaped like the Windows
// registry, with one root key, HKEY_LOCAL_MACHINE, and sub-keys named by
// backslash-separated paths such as "Software\Quorvane\Marvessa".
//
// Every value keeps its type (REG_DWORD, REG_SZ, REG_BINARY, ...) and its exact
// bytes. The store lives in the folder named by the environment variable
// MARVESSA_REGISTRY (RegistryRootFolder), in one JSON file per root key:
//
//   <root>/HKEY_LOCAL_MACHINE.json   { "<key path>": { "<value name>": { "type": ..., "data": ... } } }
//   <root>/HKEY_LOCAL_MACHINE.lock   taken with flock around every change
//
// A 4-byte REG_DWORD value's data is a JSON number; any other value's data is a
// JSON string whose characters U+0000..U+00FF stand for its bytes 0..255.
// Key paths and value names are byte strings kept in the same form.
//
// Every change reads the file, changes it and replaces it under the lock, by
// writing a temporary file, syncing it, renaming it over the old file and
// syncing the folder: a reader in any process sees the old or the new store,
// never a mixture, and writers in different processes lose nothing. Key paths
// and value names are matched without regard to ASCII case, as on the
// platform the programs were made for; a key keeps the spelling it was created with.

#include <cstdint>
#include <string>
#include <vector>

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using REGSAM = std::uint32_t;

struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;

// The one root key. Keys opened below it find the store in RegistryRootFolder()
// as it is at the time of opening.
extern const HKEY HKEY_LOCAL_MACHINE;

// Result codes (the platform's system error codes).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;  // no such key or value
inline constexpr LONG ERROR_ACCESS_DENIED = 5;  // the key was not opened with the right needed
inline constexpr LONG ERROR_INVALID_HANDLE = 6;  // a null key handle
inline constexpr LONG ERROR_INVALID_DATA = 13;  // a value's bytes are not what its reader takes (length)
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;  // the caller's buffer is too small; the size needed is returned
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;  // the store file cannot be understood; it is left as it is
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LONG ERROR_KEY_DELETED = 1018;  // the open key is no longer in the store
inline constexpr LONG ERROR_DATATYPE_MISMATCH = 1629;  // a value stored with another type than its reader takes

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

// Access rights of an open key.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx dispositions.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The folder that holds the store: MARVESSA_REGISTRY when it is set and not
// empty, otherwise /var/lib/marvessa/registry. Read each time a key is opened
// below HKEY_LOCAL_MACHINE.
std::string RegistryRootFolder();

// The file that holds HKEY_LOCAL_MACHINE in RegistryRootFolder(), for the
// words that name it.
std::string RegistryStoreFile();

// Whether the store can be read as a whole now: ERROR_SUCCESS (also when it
// holds nothing yet), ERROR_REGISTRY_CORRUPT or ERROR_REGISTRY_IO_FAILED. It
// tells a damaged file from a damaged value, which are both
// ERROR_REGISTRY_CORRUPT to a reader.
LONG RegCheckStore();

// Opens an existing key below key (an open key or HKEY_LOCAL_MACHINE) with the
// given rights. An empty subKey opens key itself again. A missing key is
// ERROR_FILE_NOT_FOUND; *result is NULL on every failure.
LONG RegOpenKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result);

// Opens the key, creating it and every missing key on its path first.
// Relative to an open key, creating needs KEY_CREATE_SUB_KEY. The root folder
// is created (mode 0700) when missing. disposition may be NULL.
LONG RegCreateKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result, DWORD* disposition = nullptr);

// Reads a value (needs KEY_QUERY_VALUE). type may be NULL. *dataSize holds
// the buffer's size on entry and the value's size on return. With data NULL
// only the size (and type) is returned; a buffer that is too small gives
// ERROR_MORE_DATA and nothing is copied. A missing value is ERROR_FILE_NOT_FOUND.
LONG RegQueryValueEx(HKEY key, const std::string& valueName, DWORD* type, std::uint8_t* data, DWORD* dataSize);

// Writes a value of the given type and bytes, replacing any value of that
// name (needs KEY_SET_VALUE). Durable when it returns ERROR_SUCCESS.
LONG RegSetValueEx(HKEY key, const std::string& valueName, DWORD type, const std::uint8_t* data, DWORD dataSize);

// The names of the key's values (needs KEY_QUERY_VALUE), in the store's order.
LONG RegEnumValueNames(HKEY key, std::vector<std::string>& names);

// Removes a value (needs KEY_SET_VALUE); a missing value is ERROR_FILE_NOT_FOUND.
LONG RegDeleteValue(HKEY key, const std::string& valueName);

// Releases an open key. Closing HKEY_LOCAL_MACHINE does nothing.
LONG RegCloseKey(HKEY key);
