#pragma once
// One open key of the settings store. Every failure becomes a CAPPException
// whose text names the key or the value and says why ("... because it is
// missing", "... because the settings file <file> is damaged", see
// SettingValue.h); a value read as optional may be missing, and then the
// caller's default stands.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"

class CRegistryKey {
public:
    // Opens the existing key root\subKey with the given rights. A key that
    // cannot be opened: CAPPException "Failed to open registry entry <subKey>
    // because <cause>", and no key is held.
    CRegistryKey(HKEY root, const std::string& subKey, REGSAM access = KEY_ALL_ACCESS);
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Closes the key when one is open (ERROR_SUCCESS when none is); the handle
    // becomes NULL.
    LONG Close();

    HKEY GetHandle() const { return m_key; }

    // Reads a string value of at most 1024 bytes; the string becomes its text
    // up to the first zero byte. Returns false, leaving value as it was, when
    // the value is missing and not required. Any other failure (a missing
    // required value, a longer value, a value stored with another type):
    // CAPPException "Failed to query registry entry <name> because <cause>".
    bool QueryString(const std::string& name, std::string& value, bool required);

    // Reads a 4-byte REG_DWORD or REG_BINARY value into value, with the rules of
    // QueryString. A value of another size or of a text type is the query
    // failure, so a number kept as text is never taken for a number.
    bool QueryDWORD(const std::string& name, DWORD& value, bool required);

    // Writers; a failure is CAPPException "Failed to set registry entry <name>".
    // SetString writes REG_SZ with its terminating zero.
    void SetString(const std::string& name, const std::string& text);
    void SetDWORD(const std::string& name, DWORD value);
    void SetBinaryValue(const std::string& name, const std::vector<std::uint8_t>& bytes);

private:
    void SetValue(const std::string& name, DWORD type, const std::uint8_t* data, std::size_t size);

    HKEY m_key = nullptr;
};
