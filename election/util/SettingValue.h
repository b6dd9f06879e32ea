#pragma once
// One value of the settings store read as the kind its reader takes, and the
// words that say why a value or a key cannot be used. The settings readers of
// every program go through these, so that a missing, mistyped, too long or
// damaged setting, and a damaged settings file, are named the same way
// wherever they stop a start:
//
//   text    REG_SZ or REG_EXPAND_SZ of at most maxBytes bytes (terminator
//           included); the text is what comes before the first zero byte
//   number  a 4-byte REG_DWORD, or a 4-byte REG_BINARY (the form in which the
//           check-in station keeps its options); never text, so a number kept
//           as text is an error and not a number
//   bytes   REG_BINARY or REG_DWORD of 1 to maxBytes bytes
//
// A value of another type is ERROR_DATATYPE_MISMATCH, a longer one
// ERROR_MORE_DATA, a number of another length or bytes of none
// ERROR_INVALID_DATA; every other code is the store's own (ERROR_FILE_NOT_FOUND
// for a missing value, ERROR_REGISTRY_CORRUPT for a damaged value or file).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"

enum class SettingKind { text, number, bytes };

struct CSettingValue {
    LONG code = ERROR_SUCCESS;
    DWORD type = REG_NONE;  // the type stored, also when the value is refused
    DWORD size = 0;         // the length stored
    std::vector<std::uint8_t> bytes;

    std::string Text() const;
    DWORD Number() const;  // the first four bytes, least significant first
};

CSettingValue ReadSettingValue(HKEY key, const std::string& name, SettingKind kind, DWORD maxBytes);

// Why the value cannot be used, as a sentence about subject ("the setting
// ProtCounter", "it"): "<subject> is missing", "<subject> is stored as a
// string, not as a DWORD", "<subject> is longer than 255 characters",
// "<subject> is damaged in the settings file <file>"; where the settings file
// as a whole cannot be read, the sentence is about the file: "the settings
// file <file> is damaged" ("cannot be read").
std::string SettingFaultWords(const std::string& subject, const CSettingValue& value, SettingKind kind,
                              DWORD maxBytes);

// The same for a key that cannot be opened (or a value that cannot be written)
// with code: "<subject> is missing", the settings file's words, or
// "<subject> cannot be used (error <code>)".
std::string SettingKeyFaultWords(const std::string& subject, LONG code);
