#include "election/RecordCipher.h"

#include <array>
#include <cstring>

namespace {

// The tables of the standard, with bits numbered 1..64 (1..32 within a half).
constexpr std::uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14, 6,
    64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::uint8_t kPermutationP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::uint8_t kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                               10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                               63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                               14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t kPermutedChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                               26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                               51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr std::uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11,
     9,  5,  3,  8, 4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9, 7, 3, 10, 5,  0,  15, 12, 8,  2,  4,  9, 1,  7,
     5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5, 10, 3, 13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10,
     6,  9,  11, 5,  0,  14, 7,  11, 10, 4, 13, 1,  5,  8, 12, 6, 9, 3,  2,  15, 13, 8, 10, 1,  3,  15, 4,  2,
     11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14,
     12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,
     4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15, 0,  3,  4,  7, 2,  12,
     1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7, 13, 15, 1,  3,  14, 5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,
     9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,  13, 1,  5,  0, 15, 10,
     3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9, 12, 5,  6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2, 13,
     6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7, 5,  11, 10, 15, 4,  2,  7,  12, 9, 5,  6,  1, 13, 14,
     0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0, 4,  10, 1,  13, 11, 6,  4,  3,  2, 12, 9,  5, 15, 10,
     11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6, 1,  13, 0,  11, 7,  4,  9,  1,  10, 14, 3, 5,  12,
     2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,  0,  5,  9,  2,  6,  11, 13, 8,  1,  4, 10, 7,
     9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1, 15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11,
     0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3, 5,  8,  2,  1,  14, 7,  4,  10, 8,  13,
     15, 12, 9,  0,  3,  5,  6,  11}};

// Eight tables of 64 words: S-box j followed by the P permutation, for the
// 6-bit input of S-box j. Output bit i of the round function is word bit 32 - i.
constexpr auto kSpTables = [] {
    std::array<std::array<std::uint32_t, 64>, 8> table{};
    for (int j = 0; j < 8; ++j) {
        for (int v = 0; v < 64; ++v) {
            int row = ((v >> 4) & 2) | (v & 1);
            int column = (v >> 1) & 0xF;
            int s = kSBoxes[j][row * 16 + column];
            std::uint32_t word = 0;
            for (int i = 1; i <= 32; ++i) {
                int source = kPermutationP[i - 1];  // bit of the S-box outputs, 1..32
                if (source > 4 * j && source <= 4 * j + 4 && ((s >> (3 - (source - 4 * j - 1))) & 1))
                    word |= 1u << (32 - i);
            }
            table[j][v] = word;
        }
    }
    return table;
}();

// For each of the 56 key bits that enter the schedule (key byte b, bit t < 7
// at index 7b + t), the positions it takes in all 16 round keys.
constexpr auto kKeyBitMasks = [] {
    std::array<std::array<std::uint32_t, 32>, 56> masks{};
    int shift = 0;
    for (int round = 0; round < 16; ++round) {
        shift += kRotations[round];
        for (int m = 0; m < 48; ++m) {
            int q = kPermutedChoice2[m] - 1;  // position in C (0..27) or D (28..55)
            int origin = q < 28 ? (q + shift) % 28 : 28 + (q - 28 + shift) % 28;
            int keyBit = kPermutedChoice1[origin] - 1;  // 0..63, never a parity bit
            int index = (keyBit / 8) * 7 + keyBit % 8;
            masks[index][2 * round + m / 24] |= 1u << (23 - m % 24);
        }
    }
    return masks;
}();

// Where the initial permutation moves each bit: bit k becomes bit kInitialPosition[k - 1].
constexpr auto kInitialPosition = [] {
    std::array<std::uint8_t, 64> position{};
    for (int i = 1; i <= 64; ++i)
        position[kInitialPermutation[i - 1] - 1] = static_cast<std::uint8_t>(i);
    return position;
}();

// Initial permutation by bytes: the contribution of byte b holding value v to
// the permuted block (bit i of the standard at integer bit 64 - i).
constexpr auto kInitialTables = [] {
    std::array<std::array<std::uint64_t, 256>, 8> table{};
    for (int b = 0; b < 8; ++b) {
        for (int v = 0; v < 256; ++v) {
            std::uint64_t out = 0;
            for (int q = 0; q < 8; ++q) {
                if (!((v >> q) & 1))
                    continue;
                int bit = 8 * b + q + 1;
                out |= std::uint64_t{1} << (64 - kInitialPosition[bit - 1]);
            }
            table[b][v] = out;
        }
    }
    return table;
}();

// Final permutation (the inverse of the initial one) by bytes: the
// contribution of the preoutput's byte c (integer bits 8c..8c+7) holding v to
// the output block, whose byte b sits at integer bits 8b..8b+7.
constexpr auto kFinalTables = [] {
    std::array<std::array<std::uint64_t, 256>, 8> table{};
    for (int c = 0; c < 8; ++c) {
        for (int v = 0; v < 256; ++v) {
            std::uint64_t out = 0;
            for (int q = 0; q < 8; ++q) {
                if (!((v >> q) & 1))
                    continue;
                // Preoutput bit k moves to output bit IP(k): the final
                // permutation undoes the initial one.
                int bit = 64 - (8 * c + q);
                out |= std::uint64_t{1} << (kInitialPermutation[bit - 1] - 1);
            }
            table[c][v] = out;
        }
    }
    return table;
}();

std::uint32_t RoundFunction(std::uint32_t r, std::uint32_t key0, std::uint32_t key1) {
    // Expansion: 34 bits, bit 32 of r, then bits 1..32, then bit 1 again.
    std::uint64_t t = (std::uint64_t{r & 1} << 33) | (std::uint64_t{r} << 1) | (r >> 31);
    std::uint32_t out = 0;
    for (int j = 0; j < 4; ++j)
        out |= kSpTables[j][((t >> (28 - 4 * j)) ^ (key0 >> (18 - 6 * j))) & 0x3F];
    for (int j = 4; j < 8; ++j)
        out |= kSpTables[j][((t >> (28 - 4 * j)) ^ (key1 >> (18 - 6 * (j - 4)))) & 0x3F];
    return out;
}

void CryptBlock(const std::uint8_t input[8], std::uint8_t output[8], const DesRoundKeys& keys, bool decipher) {
    std::uint64_t permuted = 0;
    for (int b = 0; b < 8; ++b)
        permuted |= kInitialTables[b][input[b]];
    std::uint32_t left = static_cast<std::uint32_t>(permuted >> 32);
    std::uint32_t right = static_cast<std::uint32_t>(permuted);
    for (int i = 0; i < 16; ++i) {
        int round = decipher ? 15 - i : i;
        std::uint32_t next = left ^ RoundFunction(right, keys.words[2 * round], keys.words[2 * round + 1]);
        left = right;
        right = next;
    }
    // The halves are swapped before the final permutation.
    std::uint64_t preoutput = (std::uint64_t{right} << 32) | left;
    std::uint64_t result = 0;
    for (int c = 0; c < 8; ++c)
        result |= kFinalTables[c][(preoutput >> (8 * c)) & 0xFF];
    for (int b = 0; b < 8; ++b)
        output[b] = static_cast<std::uint8_t>(result >> (8 * b));
}

}  // namespace

DesRoundKeys DesKeySchedule(const std::uint8_t key[8]) {
    DesRoundKeys keys{};
    for (int b = 0; b < 8; ++b) {
        for (int t = 0; t < 7; ++t) {
            if (!((key[b] >> t) & 1))
                continue;
            const auto& mask = kKeyBitMasks[b * 7 + t];
            for (int w = 0; w < 32; ++w)
                keys.words[w] |= mask[w];
        }
    }
    return keys;
}

void DesCryptBlock(const std::uint8_t input[8], std::uint8_t output[8], const std::uint8_t key[8], unsigned flags) {
    CryptBlock(input, output, DesKeySchedule(key), flags & kDesDecipher);
}

int DesCbcCrypt(std::uint8_t* source, std::uint8_t* destination, std::int32_t count, const std::uint8_t key[8],
                std::uint8_t* chaining, unsigned flags) {
    std::uint8_t chain[8] = {};
    if (chaining)
        std::memcpy(chain, chaining, 8);
    const bool decipher = flags & kDesDecipher;
    // One schedule serves every block of the call.
    const DesRoundKeys keys = DesKeySchedule(key);
    const std::uint8_t pad = (flags & kDesPadFF) ? 0xFF : 0x00;
    while (count > 0) {
        std::uint8_t block[8];
        if (count < 8) {
            std::memcpy(block, source, static_cast<std::size_t>(count));
            std::memset(block + count, pad, static_cast<std::size_t>(8 - count));
        } else {
            std::memcpy(block, source, 8);
        }
        std::uint8_t result[8];
        if (decipher) {
            CryptBlock(block, result, keys, decipher);
            for (int i = 0; i < 8; ++i)
                result[i] ^= chain[i];
            std::memcpy(chain, block, 8);
        } else {
            for (int i = 0; i < 8; ++i)
                block[i] ^= chain[i];
            CryptBlock(block, result, keys, decipher);
            std::memcpy(chain, result, 8);
        }
        std::memcpy(destination, result, 8);
        if (count <= 8)
            break;
        count -= 8;
        source += 8;
        destination += 8;
    }
    if (chaining)
        std::memcpy(chaining, chain, 8);
    return 0;
}
