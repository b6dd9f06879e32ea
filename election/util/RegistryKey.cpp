/*
 * Wraps one open registry key so that each read or write either succeeds or throws an exception
 * naming the entry. The two readers go through Query, which leaves type and length checks to
 * ReadSettingValue; the three writers go through SetValue. The handle belongs to the object, from
 * the constructor until Close or the destructor.
 */
#include "election/util/RegistryKey.h"

#include <cstring>
#include <limits>

#include "election/util/APPException.h"
#include "election/util/SettingValue.h"

namespace {

// Counts bytes including the terminating zero, so a terminated text may have up to 1023
// characters.
constexpr DWORD kStringBufferSize = 1024;

// Reads name as kind; a missing value that is not required is false, any
// other failure the query error with its cause.
bool Query(HKEY key, const std::string& name, SettingKind kind, DWORD maxBytes, bool required, CSettingValue& value) {
    // The result lands in the reader's local value, so the caller's variable is assigned only
    // after success and keeps its default otherwise.
    value = ReadSettingValue(key, name, kind, maxBytes);
    if (value.code == ERROR_FILE_NOT_FOUND && !required)
        return false;
    if (value.code != ERROR_SUCCESS)
        throw CAPPException("Failed to query registry entry " + name + " because " +
                            SettingFaultWords("it", value, kind, maxBytes));
    return true;
}

}  // namespace

CRegistryKey::CRegistryKey(HKEY root, const std::string& subKey, REGSAM access) {
    HKEY key = nullptr;
    const LONG result = RegOpenKeyEx(root, subKey, access, &key);
    // A throw here leaves nothing to release, as the destructor does not run for an object whose
    // constructor failed.
    if (result != ERROR_SUCCESS)
        throw CAPPException("Failed to open registry entry " + subKey + " because " + SettingKeyFaultWords("it", result));
    m_key = key;
}

CRegistryKey::~CRegistryKey() {
    Close();
}

LONG CRegistryKey::Close() {
    if (m_key == nullptr)
        return ERROR_SUCCESS;
    const LONG result = RegCloseKey(m_key);
    // Cleared even when RegCloseKey fails, so a later Close or the destructor does not close the
    // same handle twice.
    m_key = nullptr;
    return result;
}

bool CRegistryKey::QueryString(const std::string& name, std::string& value, bool required) {
    CSettingValue read;
    if (!Query(m_key, name, SettingKind::text, kStringBufferSize, required, read))
        return false;
    value = read.Text();
    return true;
}

bool CRegistryKey::QueryDWORD(const std::string& name, DWORD& value, bool required) {
    CSettingValue read;
    if (!Query(m_key, name, SettingKind::number, 4, required, read))
        return false;
    value = read.Number();
    return true;
}

void CRegistryKey::SetValue(const std::string& name, DWORD type, const std::uint8_t* data, std::size_t size) {
    // The length is tested before the cast, which would otherwise cut a larger size down and store
    // only part of the data.
    if (size > std::numeric_limits<DWORD>::max() ||
        RegSetValueEx(m_key, name, type, data, static_cast<DWORD>(size)) != ERROR_SUCCESS)
        throw CAPPException("Failed to set registry entry " + name);
}

void CRegistryKey::SetString(const std::string& name, const std::string& text) {
    // The added 1 covers the terminating zero, which c_str() guarantees: "abc" is stored as 4
    // bytes.
    SetValue(name, REG_SZ, reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1);
}

void CRegistryKey::SetDWORD(const std::string& name, DWORD value) {
    // Least significant byte first whatever the host's order, which is how CSettingValue::Number
    // puts it together: 0x01020304 becomes 04 03 02 01.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    SetValue(name, REG_DWORD, bytes, sizeof(bytes));
}

void CRegistryKey::SetBinaryValue(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    SetValue(name, REG_BINARY, bytes.data(), bytes.size());
}
