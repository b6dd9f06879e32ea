#pragma once
// The two records a card carries.
//
// CardRecord, 37 bytes, stored on the card exactly in this form: Type (4),
// ID (12), Party (4), Level1 (4), Level2 (4), Level3 (4), PIN (4),
// ByAccLevel (1); integers 32-bit little-endian, text fields NUL-padded and
// never terminated.
//
// RegistrationRecord, 172 bytes of fixed-width text fields, stored as three
// blocks: names (Last 32, First 32), details (Middle initial 1, Year of
// birth 4, City 32, State 2, Zip 5) and street (Street 64).

#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes a caller's text into a fixed-width field. A caller may hand a
// terminated text shorter than the field (the exports' fields are fixed
// width, but a short string is an easy mistake), so nothing past the first
// zero byte is read; the rest of the field is zero bytes.
template <std::size_t N>
void CopyFieldText(char (&field)[N], const char* text) {
    const std::size_t length = strnlen(text, N);
    std::memcpy(field, text, length);
    std::memset(field + length, 0, N - length);
}

struct CCardRecord {
    static constexpr std::size_t kSize = 37;

    std::int32_t Type = 0;
    char ID[12] = {};
    std::int32_t Party = 0;
    std::int32_t Level1 = 0;
    std::int32_t Level2 = 0;
    std::int32_t Level3 = 0;
    char PIN[4] = {};
    std::uint8_t ByAccLevel = 0;

    void Pack(std::uint8_t* out) const;
    static CCardRecord Unpack(const std::uint8_t* bytes);
};

struct CRegistrationRecord {
    static constexpr std::size_t kNamesSize = 64;
    static constexpr std::size_t kDetailsSize = 44;
    static constexpr std::size_t kStreetSize = 64;

    char Last[32] = {};
    char First[32] = {};
    char Middle[1] = {};
    char BirthYear[4] = {};
    char Street[64] = {};
    char City[32] = {};
    char State[2] = {};
    char Zip[5] = {};

    void PackNames(std::uint8_t* out) const;
    void PackDetails(std::uint8_t* out) const;
    void PackStreet(std::uint8_t* out) const;
    void UnpackNames(const std::uint8_t* in);
    void UnpackDetails(const std::uint8_t* in);
    void UnpackStreet(const std::uint8_t* in);
};
