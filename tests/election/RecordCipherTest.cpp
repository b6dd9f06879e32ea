/*
 * Checks the record cipher against DES: it is the standard cipher with the bits of each byte in
 * reverse order, for key, data and result alike. DesCryptBlock is tested on single blocks, and
 * DesCbcCrypt on whole buffers with chaining, padding and in-place use. Helpers reverse the bits,
 * parse hexadecimal and wrap the buffer call so that a write past the result shows up. Where
 * libcrypto offers single DES, it serves as a second, independent implementation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "election/RecordCipher.h"

#if __has_include(<openssl/des.h>)
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/opensslconf.h>
#if !defined(OPENSSL_NO_DES)
// Set only when the header exists and the library was configured with DES; otherwise the
// comparison test skips itself instead of breaking the build.
#define HAVE_LIBCRYPTO_DES 1
#endif
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Moves bit i to bit 7 - i, so 0x13 becomes 0xC8. Applying it twice gives the original byte back,
// so the same helper converts in both directions.
std::uint8_t Reverse(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        r |= ((b >> i) & 1) << (7 - i);
    return r;
}

Bytes ReverseEach(Bytes bytes) {
    for (auto& b : bytes)
        b = Reverse(b);
    return bytes;
}

// Reads two digits per byte; a leftover single digit at the end is ignored.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Rounds the size up to whole blocks and adds one block of 0xEE: 29 bytes give 32 + 8 = 40. The
// guard is part of the returned buffer, so callers cut it off with First or inspect it. With a
// null chaining pointer the call starts from a zero block.
Bytes Crypt(Bytes data, const Bytes& key, unsigned flags, std::uint8_t* chaining = nullptr) {
    Bytes out((data.size() + 7) / 8 * 8 + 8, 0xEE);  // one guard block after the result
    DesCbcCrypt(data.data(), out.data(), static_cast<std::int32_t>(data.size()), key.data(), chaining, flags);
    return out;
}

Bytes First(const Bytes& bytes, std::size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

const Bytes kKey = {'K', '7', '3', '9', '1', 'p', 'Q', '2'};

}  // namespace

// Published single-block vectors of the standard (key, plaintext, ciphertext,
// bytes in their usual order). With every byte bit-reversed they are vectors
// of the record cipher; unreversed they must not match.
TEST(RecordCipher, StandardVectorsWithEveryByteBitReversed) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
        {"3000000000000000", "1000000000000001", "958E6E627A05557B"},
        {"1111111111111111", "1111111111111111", "F40379AB9E0EC533"},
        {"0123456789ABCDEF", "1111111111111111", "17668DFC7292532D"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        // All three values must be reversed together: key byte 0x13 is used as 0xC8, and a cipher
        // byte 0x85 is expected as 0xA1.
        const Bytes key = ReverseEach(FromHex(v.key));
        const Bytes plain = ReverseEach(FromHex(v.plain));
        const Bytes cipher = ReverseEach(FromHex(v.cipher));
        std::uint8_t out[8];
        DesCryptBlock(plain.data(), out, key.data(), 0);
        EXPECT_EQ(Bytes(out, out + 8), cipher);
        // The same key bytes serve both directions; only the flag changes, so each vector also
        // proves the inverse.
        DesCryptBlock(cipher.data(), out, key.data(), kDesDecipher);
        EXPECT_EQ(Bytes(out, out + 8), plain);
    }
    // Bytes in their usual order are not vectors of this cipher.
    const Bytes key = FromHex("133457799BBCDFF1");
    std::uint8_t out[8];
    DesCryptBlock(FromHex("0123456789ABCDEF").data(), out, key.data(), 0);
    EXPECT_NE(Bytes(out, out + 8), FromHex("85E813540F0AB405"));
}

TEST(RecordCipher, AgreesWithLibcryptoDesCbcUnderBitReversal) {
#ifndef HAVE_LIBCRYPTO_DES
    GTEST_SKIP() << "libcrypto without single DES";
#else
    // The fixed seed makes a failure repeatable with the same keys and data.
    std::mt19937 random(20261217);
    for (std::size_t length : {8u, 16u, 64u, 304u}) {
        SCOPED_TRACE(length);
        Bytes key(8), iv(8), data(length);
        for (auto* bytes : {&key, &iv, &data})
            for (auto& b : *bytes)
                b = static_cast<std::uint8_t>(random());
        // DesCbcCrypt overwrites the chaining value, so it gets a copy; the original iv is still
        // needed for libcrypto below.
        Bytes chaining = iv;
        const Bytes ours = First(Crypt(data, key, 0, chaining.data()), length);

        DES_cblock reversedKey, reversedIv;
        std::memcpy(reversedKey, ReverseEach(key).data(), 8);
        std::memcpy(reversedIv, ReverseEach(iv).data(), 8);
        DES_key_schedule schedule;
        // The key is random, so its parity bits are arbitrary; the unchecked call accepts it where
        // the checking one would refuse wrong parity.
        DES_set_key_unchecked(&reversedKey, &schedule);
        const Bytes reversedCipher = ReverseEach(ours);
        Bytes plain(length);
        // Libcrypto deciphers what our code enciphered. Reversing bits and XOR can be done in
        // either order, so the reversed chain is an ordinary DES CBC chain and the reversal at the
        // ends is enough.
        DES_ncbc_encrypt(reversedCipher.data(), plain.data(), static_cast<long>(length), &schedule, &reversedIv,
                         DES_DECRYPT);
        EXPECT_EQ(ReverseEach(plain), data);
        // The chaining value handed back is the last ciphertext block.
        EXPECT_EQ(chaining, Bytes(ours.end() - 8, ours.end()));
    }
#endif
}

// The 29 bytes leave a last block of 5, which must be filled with three bytes of 0x00 or, with
// kDesPadFF, 0xFF. The result has to equal that of data padded by hand to 32.
TEST(RecordCipher, ShortLastBlockIsPaddedAsFlagsSay) {
    Bytes data(29);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (unsigned flags : {0u, kDesPadFF}) {
        SCOPED_TRACE(flags);
        Bytes padded = data;
        padded.resize(32, flags ? 0xFF : 0x00);
        const Bytes out = Crypt(data, kKey, flags);
        EXPECT_EQ(First(out, 32), First(Crypt(padded, kKey, 0), 32));
        EXPECT_EQ(out[32], 0xEE) << "wrote past count rounded up to 8";
    }
    // Count 0 or below writes nothing.
    Bytes out(8, 0xEE);
    Bytes in(8, 1);
    // A count of 0 or -5 returns 0 and leaves the 0xEE bytes in place.
    EXPECT_EQ(DesCbcCrypt(in.data(), out.data(), 0, kKey.data(), nullptr, 0), 0);
    EXPECT_EQ(DesCbcCrypt(in.data(), out.data(), -5, kKey.data(), nullptr, 0), 0);
    EXPECT_EQ(out, Bytes(8, 0xEE));
}

TEST(RecordCipher, RoundTripInPlaceAndInPiecesWithChaining) {
    Bytes data(40);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 13);
    Bytes buffer = data;
    // Source and destination are the same buffer, so each block must be read completely before its
    // result is stored.
    DesCbcCrypt(buffer.data(), buffer.data(), 40, kKey.data(), nullptr, 0);
    EXPECT_NE(buffer, data);
    const Bytes whole = buffer;

    // The same stream in two calls, the chaining value carried between them.
    Bytes chain(8, 0), pieces = data;
    // A piece that is not the last must be a multiple of 8, or padding would get into the middle
    // of the stream. After 16 bytes the chaining value is the second cipher block, bytes 8 to 15
    // of the whole.
    DesCbcCrypt(pieces.data(), pieces.data(), 16, kKey.data(), chain.data(), 0);
    EXPECT_EQ(chain, Bytes(whole.begin() + 8, whole.begin() + 16));
    DesCbcCrypt(pieces.data() + 16, pieces.data() + 16, 24, kKey.data(), chain.data(), 0);
    EXPECT_EQ(pieces, whole);

    // Deciphering hands back the last input block as the chaining value.
    Bytes decipherChain(8, 0);
    // Deciphering in place overwrites the cipher blocks, yet each is needed for the next one and
    // the last must be handed back, so the code has to save a block before storing over it.
    DesCbcCrypt(buffer.data(), buffer.data(), 40, kKey.data(), decipherChain.data(), kDesDecipher);
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(decipherChain, Bytes(whole.end() - 8, whole.end()));

    // Equal records give equal ciphertexts: every call starts from zero.
    EXPECT_EQ(First(Crypt(data, kKey, 0), 40), whole);
}

// DES keeps its parity in the lowest bit of each key byte; with the bits reversed that is the top
// bit, 0x80. The 9 data bytes make two blocks, so chaining is covered as well.
TEST(RecordCipher, ParityBitsOfTheKeyAreIgnored) {
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes reference = Crypt(data, kKey, 0);
    for (int byte = 0; byte < 8; ++byte) {
        Bytes key = kKey;
        key[byte] ^= 0x80;
        EXPECT_EQ(Crypt(data, key, 0), reference) << "key byte " << byte;
        // The key still has 0x80 flipped from above, so 0x81 restores that bit and flips bit 0.
        // What remains is a difference of one effective key bit.
        key[byte] ^= 0x81;  // a low bit does count
        EXPECT_NE(Crypt(data, key, 0), reference) << "key byte " << byte;
    }
}
