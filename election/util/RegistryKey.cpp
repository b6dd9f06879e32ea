#include "election/util/RegistryKey.h"

#include <cstring>
#include <limits>

#include "election/util/APPException.h"

namespace {

constexpr DWORD kStringBufferSize = 1024;

[[noreturn]] void ThrowQueryError(const std::string& name) {
    throw CAPPException("Failed to query registry entry " + name);
}

}  // namespace

CRegistryKey::CRegistryKey(HKEY root, const std::string& subKey, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, access, &key) != ERROR_SUCCESS)
        throw CAPPException("Failed to open registry entry " + subKey);
    m_key = key;
}

CRegistryKey::~CRegistryKey() {
    Close();
}

LONG CRegistryKey::Close() {
    if (m_key == nullptr)
        return ERROR_SUCCESS;
    const LONG result = RegCloseKey(m_key);
    m_key = nullptr;
    return result;
}

bool CRegistryKey::QueryString(const std::string& name, std::string& value, bool required) {
    std::uint8_t buffer[kStringBufferSize];
    DWORD size = sizeof(buffer);
    const LONG result = RegQueryValueEx(m_key, name, nullptr, buffer, &size);
    if (result == ERROR_FILE_NOT_FOUND && !required)
        return false;
    if (result != ERROR_SUCCESS)
        ThrowQueryError(name);
    const void* zero = std::memchr(buffer, 0, size);
    const std::size_t length = zero ? static_cast<const std::uint8_t*>(zero) - buffer : size;
    value.assign(reinterpret_cast<const char*>(buffer), length);
    return true;
}

bool CRegistryKey::QueryDWORD(const std::string& name, DWORD& value, bool required) {
    std::uint8_t buffer[4];
    DWORD size = sizeof(buffer);
    DWORD type = REG_NONE;
    const LONG result = RegQueryValueEx(m_key, name, &type, buffer, &size);
    if (result == ERROR_FILE_NOT_FOUND && !required)
        return false;
    if (result != ERROR_SUCCESS || size != sizeof(buffer) || (type != REG_DWORD && type != REG_BINARY))
        ThrowQueryError(name);
    value = static_cast<DWORD>(buffer[0]) | (static_cast<DWORD>(buffer[1]) << 8) |
            (static_cast<DWORD>(buffer[2]) << 16) | (static_cast<DWORD>(buffer[3]) << 24);
    return true;
}

void CRegistryKey::SetValue(const std::string& name, DWORD type, const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<DWORD>::max() ||
        RegSetValueEx(m_key, name, type, data, static_cast<DWORD>(size)) != ERROR_SUCCESS)
        throw CAPPException("Failed to set registry entry " + name);
}

void CRegistryKey::SetString(const std::string& name, const std::string& text) {
    SetValue(name, REG_SZ, reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1);
}

void CRegistryKey::SetDWORD(const std::string& name, DWORD value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    SetValue(name, REG_DWORD, bytes, sizeof(bytes));
}

void CRegistryKey::SetBinaryValue(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    SetValue(name, REG_BINARY, bytes.data(), bytes.size());
}
