// The reply parsers on bytes in memory: what each protocol takes from a
// reply, and what it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "ReaderSimulator.h"
#include "cardlib/CardClassify.h"
#include "cardlib/Passlet.h"
#include "cardlib/ProtocolA.h"
#include "cardlib/ProtocolB.h"

using readersim::Bytes;

namespace {
// Hands prepared replies straight to the static parsers and to ClassifyCard, with no port or
// reader model between them. Frame builds the binary replies and computes the checksum after any
// false length byte is put in, so a refused frame fails for its length and not for its XOR. Hex
// replies are spelled out with their checksums, since several are wrong on purpose. Output buffers
// start with marker values to show what a parser wrote.
Bytes Frame(const Bytes& payload, int lengthByte = -1) {
    Bytes f = {0x01, 0x00, 0x00, static_cast<std::uint8_t>(lengthByte < 0 ? payload.size() : lengthByte)};
    for (auto b : payload)
        f.push_back(b);
    std::uint8_t x = 0;
    for (auto b : f)
        x ^= b;
    f.push_back(x);
    return f;
}
}  // namespace

// A status reply is judged by its checksum and status byte; a reply whose
// payload is taken must hold what its length byte announces.
TEST(ReplyParser, BinaryRepliesByWhatTheyCarry) {
    std::uint8_t answer[128];
    std::memset(answer, 0xEE, sizeof answer);
    std::uint8_t flags = 0xAA;
    // Announces two payload bytes but carries one; the checksum still holds, as 0x01 ^ 0x02 ^ 0x70
    // = 0x73.
    const Bytes switchesShortLength = {0x01, 0x00, 0x00, 0x02, 0x70, 0x73};
    EXPECT_EQ(CProtocolA::ParseSwitches(switchesShortLength.data(), switchesShortLength.size(), &flags), 0);
    EXPECT_EQ(flags, 0x07);
    const Bytes cardWrongLength = Frame({0x02}, 9);
    EXPECT_EQ(CProtocolA::ParseCardStatus(cardWrongLength.data(), cardWrongLength.size()), 0);
    // A valid checksum is not enough: with no payload there is no status byte to judge, hence
    // -390.
    const Bytes statusEmpty = Frame({});
    EXPECT_EQ(CProtocolA::ParseStatus(statusEmpty.data(), statusEmpty.size()), -390);

    const struct {
        const char* what;
        Bytes reply;
        std::int32_t result;
    } powerOn[] = {
        {"refused: no usable card", Frame({'*'}), -389},
        {"one byte is never an answer", Frame({'^'}), -390},
        {"answer to reset", Frame({0x3B, 'f', 0x00, 0x80}), 0},
        {"length byte past the bytes that came", Frame({0x3B, 'f', 0x00, 0x80}, 40), -390},
    };
    for (const auto& c : powerOn)
        EXPECT_EQ(CProtocolA::ParsePowerOn(c.reply.data(), c.reply.size(), answer), c.result) << c.what;
    // The buffer holds a count and then the answer to reset. The 0xEE behind it shows that nothing
    // was written past the fifth byte, and the 4 in front that the later frame claiming 40 bytes
    // left no count of its own.
    EXPECT_EQ(Bytes(answer, answer + 6), (Bytes{0x04, 0x3B, 'f', 0x00, 0x80, 0xEE}));

    std::uint8_t data[128];
    // Starts at 99 so that the 0 expected after the refusal must have been written by the parser.
    std::size_t received = 99;
    const Bytes refused = Frame({0x6A, 0x82});
    EXPECT_EQ(CProtocolA::ParseOrderReply(refused.data(), refused.size(), true, data, received), 231);
    EXPECT_EQ(received, 0u);
    const Bytes read = Frame(Bytes(37, 0x41));
    EXPECT_EQ(CProtocolA::ParseOrderReply(read.data(), read.size(), true, data, received), 0);
    EXPECT_EQ(received, 37u);
}

TEST(ReplyParser, HexRepliesByErrorBitChecksumAndStatus) {
    auto text = [](const Bytes& frame) { return readersim::HexText(frame); };
    // framed tells whether the reply got past the error bit and the checksum, whatever its status
    // says: 0xFB gives 234 and is still framed. In the error-bit row the checksum is wrong too, so
    // -398 shows which test comes first. The lower-case row would have a correct checksum if its
    // digits were read (0x60 ^ 0x01 ^ 0xFB = 0x9A); as zeros it becomes 60 01 00 90 and fails.
    const struct {
        const char* what;
        Bytes text;
        std::int32_t result;
        bool framed;
    } cases[] = {
        {"success", text({0x60, 0x01, 0x00, 0x61}), 0, true},
        {"error bit before checksum", text({0xE0, 0x01, 0x00, 0x00}), -398, false},
        {"length byte not examined", text({0x60, 0x07, 0xFB, 0x9C}), 234, true},
        {"lower-case digits read as 0", {'6', '0', '0', '1', 'f', 'b', '9', 'a', 0x03}, -397, false},
        {"nothing but ETX", {0x03}, -397, false},
        {"no status byte", text({0x60, 0x60}), -390, true},
    };
    for (const auto& c : cases) {
        CProtocolB::Reply reply;
        EXPECT_EQ(CProtocolB::ParseReply(c.text.data(), c.text.size(), reply), c.result) << c.what;
        EXPECT_EQ(reply.framed, c.framed) << c.what;
    }
}

TEST(ReplyParser, ClassifiesCardsByReaderFamily) {
    // The byte that tells the card kind sits at index 4 in a hex reader's answer and at index 2 in
    // a binary reader's. The same value need not mean the same in both: 0x01 is a plain memory
    // card for a binary reader and unknown for a hex one.
    const std::uint8_t hexFile[8] = {0, 0, 0, 4, '%'};
    const std::uint8_t hexCoded[8] = {0, 0, 0, 4, 'f'};
    const std::uint8_t hexPlain[8] = {0, 0, 0, 3, 0x01};
    const std::uint8_t binPlain[8] = {3, 0x3B, 0x01};
    const std::uint8_t binFile[8] = {4, 0x3B, '%'};
    const std::uint8_t binCoded[8] = {4, 0x3B, 'f'};
    const std::uint8_t binOther[8] = {3, 0x3B, 'Q'};
    // binOther appears with three reader types and gets three results, because for the escape
    // reader and for no reader the answer's bytes do not count.
    const struct {
        const std::uint8_t* answer;
        std::int32_t reader, kind;
    } cases[] = {
        {hexFile, READER_HEX_MOTOR, CARD_KIND_FILE},       {hexCoded, READER_HEX_PLAIN, CARD_KIND_MEMORY_CODED},
        {hexPlain, READER_HEX_ID_0700, CARD_KIND_UNKNOWN}, {binPlain, READER_BINARY_MOTOR, CARD_KIND_MEMORY_PLAIN},
        {binFile, READER_BINARY_PLAIN, CARD_KIND_FILE},    {binCoded, READER_BINARY_MOTOR, CARD_KIND_MEMORY_CODED},
        {binOther, READER_BINARY_MOTOR, CARD_KIND_UNKNOWN}, {binOther, READER_ESCAPE_TRACK, CARD_KIND_TRACK},
        {binOther, READER_NONE, CARD_KIND_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyCard(c.answer, c.reader), c.kind) << c.reader << " " << int(c.answer[2]);
}
