#pragma once
// The kinds of card the library reads and writes, told from the card's
// answer to reset, and the card orders that open, read, write and erase each
// kind.
//
// Card memory maps (addresses; kind 4: offsets in file 3D40):
//
//   area          kind 2   kind 4   kind 5   length
//   short code    0020     -        -        2
//   record        0030     0000     0000     37
//   names         0080     0050     002A     64
//   details       0100     00D0     006A     44
//   street        0158     0128     0096     64
//
// Kind 2 (memory card with a 16-bit short code and an 8-byte long code):
// reads FA B0, writes FA D0 and erases FA 0E (8-byte blocks, erased bytes
// read 0); a blank card has short code 00 00 and long code 00 x 8 (or the
// write code already, when its preparation was cut short). Kind 4 (file-system
// card): SELECT 3D00 and 3D40, VERIFY of an 8-byte file code (the access code
// high byte first, four times), READ/UPDATE BINARY; a new card carries the
// transport code. Kind 5 (memory card without codes): DA B0 and DA D0 after
// the binary reader's memory-card select.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cardlib/CardClassify.h"

using CardCode8 = std::array<unsigned char, 8>;

// The codes held by the library, from the settings.
struct CCardCodes {
    unsigned short access = 0;  // the library's own copy of the access code
    CardCode8 write{};
    CardCode8 transport{};
    // Throws CAPPException when a setting is malformed.
    static CCardCodes FromSettings();
};

// Card orders through the caller's slot. Each returns 0 or the status of the
// order that failed (no retries).
class CCardOrders {
public:
    CCardOrders(std::int32_t* slot, const CCardCodes& codes) : m_slot(slot), m_codes(codes) {}

    // Kind 2.
    std::int32_t VerifyShortCode(unsigned short code);
    std::int32_t VerifyLongCode(const CardCode8& code);
    std::int32_t SetLongCode(const CardCode8& code);
    std::int32_t WriteShortCode(unsigned short code);
    // Opens a kind-2 card with code, preparing a blank one with the
    // library's own codes.
    std::int32_t OpenMemoryCard(unsigned short code);
    // Opens a kind-4 card with the file code made of code, preparing a new
    // one (its record Type then reads 0).
    std::int32_t OpenFileCard(unsigned short code);
    // Kind 5: the binary reader's memory-card select, whatever the reader.
    std::int32_t BinSelectMemoryCard();

    // Reads length bytes at address of a card of the given kind; a reply that
    // brings fewer bytes than asked fails the step (231).
    std::int32_t Read(std::int32_t kind, unsigned address, const std::uint8_t length, std::uint8_t* out);
    std::int32_t Write(std::int32_t kind, unsigned address, const std::uint8_t* data, std::uint8_t length);
    // Kind 2: erases count 8-byte blocks from address.
    std::int32_t Erase(unsigned address, unsigned count);

    const CCardCodes& Codes() const { return m_codes; }

private:
    std::int32_t Send(std::uint8_t cla, std::uint8_t ins, unsigned address, std::int32_t mode,
                      const std::uint8_t* data, std::uint8_t length, std::uint8_t* out = nullptr);
    std::int32_t VerifyFileCode(const CardCode8& code);

    std::int32_t* m_slot;
    CCardCodes m_codes;
};
