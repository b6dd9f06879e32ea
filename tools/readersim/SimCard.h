#pragma once
// Cards for the reader simulator: the chip cards the card library writes and
// reads, each answering card orders as that kind of card does, and the track
// cards of the escape reader.
//
//   kind         answer to reset   orders                  memory
//   Generic      3B 02 14 50       any class, B0/D0/D6      256 bytes, flat
//   MemoryCoded  3B 'f' ...        class FA only            512 bytes; short code at 0020
//   FileSystem   3B '%' ...        classes 00 and 90 only   file 3D40, 512 bytes
//   MemoryPlain  3B 01 ...         class DA only            256 bytes
//   Track        (none)            none                     the track text
//
// MemoryCoded: VERIFY short code (FA 20, against the two bytes at 0020),
// VERIFY long code (FA 10), SET long code (FA 50, after the long code),
// ERASE an 8-byte block (FA 0E), READ (FA B0, after the short code) and
// WRITE (FA D0, after both codes). FileSystem: SELECT 3D00 then 3D40
// (00 A4), VERIFY the file code (00 20 00 80), CHANGE CODE (90 1A, old code
// then new), READ BINARY (00 B0) and UPDATE BINARY (00 D6) after the code.
// Codes count until the card is powered off. A card of another class answers
// 6E 00. Cards are built from the system's default codes unless told
// otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace readersim {

using Bytes = std::vector<std::uint8_t>;

enum class CardKind { Generic, MemoryCoded, FileSystem, MemoryPlain, Track };

// The codes a card is prepared with.
struct CardCodes {
    std::uint16_t access = 0x2E91;
    Bytes write = {0xA3, 0x5C, 0x0E, 0x71, 0x9B, 0x24, 0xD8, 0x66};
    Bytes transport = {'1', '2', '3', '4', '5', '6', '7', '8'};
    // The file-system card's code: the access code, high byte first, four times.
    Bytes FileCode() const;
};

// The 37-byte card record: Type, ID[12], Party, Level1, Level2, Level3
// (32-bit little-endian), PIN[4], ByAccLevel.
struct CardRecordValues {
    std::int32_t type = 1;
    std::string id;
    std::int32_t party = -1, level1 = -1, level2 = -1, level3 = -1;
    std::string pin;
    std::uint8_t byAccLevel = 0;
    Bytes Encode() const;
};

class SimCard {
public:
    CardKind kind = CardKind::Generic;
    Bytes answerToReset = {0x3B, 0x02, 0x14, 0x50};
    Bytes memory = Bytes(256, 0);  // for FileSystem: the contents of file 3D40
    Bytes longCode;                // MemoryCoded
    Bytes fileCode;                // FileSystem
    std::string track;             // Track
    bool refusePowerOn = false;
    // The two bytes the card answers to every order (none: it accepts).
    std::optional<std::pair<std::uint8_t, std::uint8_t>> refuseOrders;
    // Damaged: after this many writes the card no longer answers (-1: never).
    int writesBeforeSilence = -1;
    // Damaged: every read answers this many bytes fewer than asked.
    std::size_t readsShortBy = 0;

    // Answers one order (header CLA INS P1 P2 Lc, then the data that came);
    // nothing when the card does not answer. sw is the status word; the data
    // returned is read data.
    std::optional<Bytes> Order(const Bytes& header, const Bytes& data, std::uint16_t& sw);
    // Power on or off: the codes given so far no longer count.
    void Reset();

    // Where the card record and the registration blocks lie on this kind.
    std::size_t RecordAddress() const;

private:
    std::optional<Bytes> Coded(std::uint8_t cla, std::uint8_t ins, std::size_t address, std::size_t length,
                               const Bytes& data, std::uint16_t& sw);
    std::optional<Bytes> FileCard(std::uint8_t cla, std::uint8_t ins, std::size_t address, std::size_t length,
                                  const Bytes& data, std::uint16_t& sw);
    std::optional<Bytes> Plain(std::uint8_t cla, std::uint8_t ins, std::size_t address, std::size_t length,
                               const Bytes& data, std::uint16_t& sw, bool anyClass);
    // Bounds and the silence of a damaged card, then the write itself.
    std::optional<Bytes> Store(std::size_t address, std::size_t length, const Bytes& data, std::uint16_t& sw);
    std::optional<Bytes> Load(std::size_t address, std::size_t length, std::uint16_t& sw) const;

    bool m_shortCodeGiven = false;
    bool m_longCodeGiven = false;
    bool m_fileCodeGiven = false;
    int m_selected = 0;  // 1: directory 3D00, 2: file 3D40
    int m_writes = 0;
};

// Cards as a polling place meets them.
SimCard GenericCard();
SimCard BlankCard(CardKind kind, const CardCodes& codes = {});
// A coded memory card whose preparation stopped after its long code was set.
SimCard HalfPreparedCard(const CardCodes& codes = {});
// A card written by this system with the given record.
SimCard WrittenCard(CardKind kind, const CardRecordValues& record, const CardCodes& codes = {});
// A card of another system: its codes are not ours and it is not blank.
SimCard ForeignCard(CardKind kind);
SimCard TrackCard(const std::string& text);
// The track text of a record: M0, V or A, ID, levels, party, PIN, ByAccLevel.
std::string TrackText(const CardRecordValues& record);

enum class Damage { UnknownAnswer, SilentMidWrite, BadTrackText };
SimCard DamagedCard(Damage damage);

// Sixteen bytes a line: address, hexadecimal bytes, printable characters.
std::string HexDump(const Bytes& memory);

}  // namespace readersim
