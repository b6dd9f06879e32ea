/*
 * Reads a registry value into a buffer of limited size, checks its type and length against the
 * wanted kind, and turns a failure code into words. ReadSettingValue records the outcome in the
 * value's code; SettingFaultWords later needs that same value, with the same kind and limit, to
 * explain it. Codes that are not about a single value pass on to SettingKeyFaultWords, which also
 * serves keys.
 */
#include "election/util/SettingValue.h"

#include <cstring>

namespace {

bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// Numbers and bytes accept the same two types; what separates them is the length check in
// ReadSettingValue.
bool Takes(SettingKind kind, DWORD type) {
    return kind == SettingKind::text ? IsTextType(type) : (type == REG_DWORD || type == REG_BINARY);
}

const char* KindWords(SettingKind kind) {
    switch (kind) {
    case SettingKind::text: return "a string";
    case SettingKind::number: return "a DWORD";
    case SettingKind::bytes: return "binary data";
    }
    return "";
}

std::string TypeWords(DWORD type) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return "a string";
    case REG_MULTI_SZ: return "a list of strings";
    case REG_DWORD: return "a DWORD";
    case REG_BINARY: return "binary data";
    case REG_NONE: return "no type";
    default: return "type " + std::to_string(type);
    }
}

// The words for a failure of the store as a whole, or nothing when the store
// itself can be read.
std::string StoreWords(LONG code) {
    // A corrupt code alone may concern just one value, so the whole store is checked before the
    // file is blamed.
    if (code == ERROR_REGISTRY_CORRUPT && RegCheckStore() == ERROR_REGISTRY_CORRUPT)
        return "the settings file " + RegistryStoreFile() + " is damaged";
    if (code == ERROR_REGISTRY_IO_FAILED)
        return "the settings file " + RegistryStoreFile() + " cannot be read";
    return {};
}

}  // namespace

std::string CSettingValue::Text() const {
    // Stored text need not end in a zero; without one the whole buffer is the text. The bytes 41
    // 42 00 43 give "AB".
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    const std::size_t length = zero ? static_cast<const std::uint8_t*>(zero) - bytes.data() : bytes.size();
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

DWORD CSettingValue::Number() const {
    DWORD number = 0;
    // Bytes 01 02 00 00 give 1 + 2 * 256 = 513. With fewer than four bytes the absent high ones
    // count as zero.
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        number |= static_cast<DWORD>(bytes[i]) << (8 * i);
    return number;
}

CSettingValue ReadSettingValue(HKEY key, const std::string& name, SettingKind kind, DWORD maxBytes) {
    CSettingValue value;
    value.bytes.resize(maxBytes);
    // Goes in as the room available and comes back as the length of the stored data.
    DWORD size = maxBytes;
    value.code = RegQueryValueEx(key, name, &value.type, value.bytes.data(), &size);
    value.size = size;
    // A too long value goes on to the checks below, since its type and size are known and a wrong
    // type is the more useful complaint: a long string read as a number is reported as a string,
    // not as too long.
    if (value.code != ERROR_SUCCESS && value.code != ERROR_MORE_DATA) {
        value.bytes.clear();
        return value;
    }
    if (!Takes(kind, value.type))
        value.code = ERROR_DATATYPE_MISMATCH;
    else if (kind == SettingKind::number && size != 4)
        value.code = ERROR_INVALID_DATA;
    else if (kind == SettingKind::bytes && size == 0)
        value.code = ERROR_INVALID_DATA;
    // Cuts the buffer to the data actually read; a refused value keeps no bytes, but its type and
    // size stay for the error text.
    value.bytes.resize(value.code == ERROR_SUCCESS ? size : 0);
    return value;
}

std::string SettingFaultWords(const std::string& subject, const CSettingValue& value, SettingKind kind,
                              DWORD maxBytes) {
    switch (value.code) {
    case ERROR_FILE_NOT_FOUND:
        return subject + " is missing";
    case ERROR_DATATYPE_MISMATCH:
        return subject + " is stored as " + TypeWords(value.type) + ", not as " + KindWords(kind);
    case ERROR_MORE_DATA:
        // One byte of a text's limit belongs to the terminator, so a limit of 1024 is reported as
        // 1023 characters.
        return kind == SettingKind::text
                   ? subject + " is longer than " + std::to_string(maxBytes - 1) + " characters"
                   : subject + " is longer than " + std::to_string(maxBytes) + " bytes";
    case ERROR_INVALID_DATA:
        return kind == SettingKind::number ? subject + " is " + std::to_string(value.size) +
                                                 (value.size == 1 ? " byte" : " bytes") +
                                                 " long, not the 4 bytes of a DWORD"
                                           : subject + " holds no bytes";
    case ERROR_REGISTRY_CORRUPT: {
        // Empty words mean that the store as a whole passed its check, so the damage is put down
        // to this value.
        const std::string store = StoreWords(value.code);
        return store.empty() ? subject + " is damaged in the settings file " + RegistryStoreFile() : store;
    }
    default:
        return SettingKeyFaultWords(subject, value.code);
    }
}

std::string SettingKeyFaultWords(const std::string& subject, LONG code) {
    if (code == ERROR_FILE_NOT_FOUND)
        return subject + " is missing";
    const std::string store = StoreWords(code);
    // A fault of the settings file takes the place of the sentence about the subject, because the
    // subject is not its cause.
    if (!store.empty())
        return store;
    return subject + " cannot be used (error " + std::to_string(code) + ")";
}
