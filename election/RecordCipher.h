#pragma once
// The record cipher: DES in cipher-block-chaining mode, with every byte of
// key, data and chaining value taken least significant bit first (bit 1 of a
// block is the low bit of byte 0, bit 64 the high bit of byte 7). The key's
// parity bits are therefore the high bits of the key bytes and are ignored.
// Terminals and check-in stations exchange files enciphered this way, so the
// convention is fixed.

#include <cstdint>

// Flags of DesCbcCrypt and DesCryptBlock.
constexpr unsigned kDesDecipher = 0x001;  // clear: encipher
constexpr unsigned kDesPadFF = 0x800;     // a short last block is completed with 0xFF, else 0x00

// The 16 round keys, two words each: word 2r holds the first four 6-bit
// groups of round r's 48-bit key, word 2r + 1 the last four.
struct DesRoundKeys {
    std::uint32_t words[32];
};

// Derives the round keys from the 8 key bytes.
DesRoundKeys DesKeySchedule(const std::uint8_t key[8]);

// Enciphers (or, with kDesDecipher, deciphers) one 8-byte block. The round
// keys are derived anew for each call; nothing is kept between calls (nor by
// DesCbcCrypt, which derives them once per call).
void DesCryptBlock(const std::uint8_t input[8], std::uint8_t output[8], const std::uint8_t key[8], unsigned flags);

// Enciphers or deciphers count bytes from source into destination, which
// receives count rounded up to a multiple of 8 bytes (the short last block is
// padded as flags say). Source and destination may be the same buffer; source
// may be used as working space. chaining: the 8-byte starting value, or null
// for eight zero bytes; when given, it receives the last ciphertext block.
// A count of 0 or less does nothing. Always returns 0.
int DesCbcCrypt(std::uint8_t* source, std::uint8_t* destination, std::int32_t count, const std::uint8_t key[8],
                std::uint8_t* chaining, unsigned flags);
