// The hex-text readers (types 0, 1 and 2) through the library's exports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "CardReaderFixture.h"

using readersim::Bytes;
using readersim::HexFrame;
using readersim::HexText;
using readersim::Kind;

namespace {
// Replies use the same frame as requests, with the reader's status byte where a request has its
// command. Reply(0x00) is 60 01 00 61 as hex digits plus ETX: the length 1 counts the status and
// any data after it, and 61 is the XOR of the bytes before it.
Bytes Reply(std::uint8_t status, const Bytes& data = {}) {
    return HexText(HexFrame(0x60, status, data));
}
}  // namespace

TEST_F(CardReaderTest, HexReaderSendsItsRequestsAsHexText) {
    Attach(Kind::HexMotor, false);
    EXPECT_EQ(CardStatus(&slot), 234);
    // Spelled out digit by digit, so the hex encoding itself is pinned and not just compared with
    // the helper's output: 60, length 01, command 30, checksum 60 ^ 01 ^ 30 = 51.
    EXPECT_EQ(reader->Requests().back(), (Bytes{'6', '0', '0', '1', '3', '0', '5', '1', 0x03}));
    EXPECT_EQ(LoadCard(&slot, 10), 234);  // the reader waits; the simulator has no card
    // The argument 10 travels as the data byte 0A, which makes the length 2 and the checksum 60 ^
    // 02 ^ 31 ^ 0A = 59.
    EXPECT_EQ(reader->Requests().back(), HexText({0x60, 0x02, 0x31, 0x0A, 0x59}));

    SetCard(true);
    std::uint8_t answer[128];
    // The fill shows where the library stops writing: L is 4, so bytes 3 to 6 hold the answer and
    // the eighth byte must still be EE.
    std::memset(answer, 0xEE, sizeof answer);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PowerOnCard(&slot, answer), 0);
    // The 200 ms pause before power-on, at the tests' time scale.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200 * kTestTimePercent / 100));
    EXPECT_EQ(reader->Requests().back(), HexText({0x60, 0x01, 0x6E, 0x0F}));
    // Two reader bytes, L, then the L bytes of the answer to reset.
    EXPECT_EQ(Bytes(answer, answer + 8), (Bytes{0x00, 0x00, 0x04, 0x3B, 0x02, 0x14, 0x50, 0xEE}));
}

TEST_F(CardReaderTest, HexReaderDrivesDoorRetainAndContacts) {
    Attach(Kind::HexMotor, true);
    std::int32_t open = -1;
    EXPECT_EQ(DoorStatus(&slot, &open), 0);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(OpenDoor(&slot), 0);
    // An open door shows twice, in the flag and in the result: 242 here is no failed query, and
    // open is still filled in.
    EXPECT_EQ(DoorStatus(&slot, &open), 242);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(CloseDoor(&slot), 0);
    // The values 1 and 2 select two separate commands, 37 and 38, both without a data byte.
    EXPECT_EQ(SetC4(&slot, 1), 0);
    EXPECT_EQ(reader->Requests().back(), HexText(HexFrame(0x60, 0x37, {})));
    EXPECT_EQ(SetC4(&slot, 2), 0);
    EXPECT_EQ(reader->Requests().back(), HexText(HexFrame(0x60, 0x38, {})));
    std::uint8_t flags = 0;
    EXPECT_EQ(MotorSwitchStatus(&slot, &flags), 0);
    EXPECT_EQ(flags, 0x07);
    EXPECT_EQ(RetainCard(&slot), 0);
    EXPECT_EQ(CardStatus(&slot), 234);
}

TEST_F(CardReaderTest, HexReaderStatusBytesBecomeStatusCodes) {
    Attach(Kind::HexId0700, true);
    // Several reader bytes share one library code: 16, A1 and E6 all become -390, so the code
    // alone does not tell which byte arrived.
    const struct {
        std::uint8_t status;
        std::int32_t result;
    } cases[] = {{0x00, 0}, {0x10, 236}, {0x15, 241}, {0x16, -390}, {0x17, 242}, {0xA0, -389}, {0xA1, -390},
                 {0xE2, -388}, {0xA3, -387}, {0xA4, -386}, {0xE4, -385}, {0xE5, -384}, {0xE6, -390},
                 {0xE7, 231}, {0xE8, 232}, {0xF7, 233}, {0xFB, 234}};
    for (const auto& c : cases) {
        reader->Script(Reply(c.status));
        EXPECT_EQ(CardStatus(&slot), c.result) << int(c.status);
    }
}

TEST_F(CardReaderTest, HexReaderRejectsBadReplies) {
    Attach(Kind::HexId0700, true);
    Bytes badChecksum = Reply(0x00);
    // The last byte is ETX, so size - 2 is the low digit of the checksum. Here 61 turns into 60,
    // still valid hex digits.
    badChecksum[badChecksum.size() - 2] = badChecksum[badChecksum.size() - 2] == '0' ? '1' : '0';
    Bytes errorBit = HexText({0xE0, 0x01, 0x00, 0x00});  // checksum wrong as well: the error bit wins
    // The frame is 60 01 FB 9A, correct but for the case of its letters. In upper case the same
    // status gives 234, so -397 comes from the digits alone.
    Bytes lowerCase = Reply(0xFB);
    for (auto& c : lowerCase)
        if (c >= 'A' && c <= 'F')
            c = static_cast<std::uint8_t>(c - 'A' + 'a');
    Bytes tooLong(300, '0');
    tooLong.push_back(0x03);
    const struct {
        const char* what;
        Bytes reply;
        std::int32_t result;
    } cases[] = {
        {"error bit", errorBit, -398},
        {"checksum", badChecksum, -397},
        {"lower-case digits", lowerCase, -397},
        {"longer than the text buffer", tooLong, -390},
        // A status reply is judged by its checksum and status byte alone.
        {"length byte disagrees", HexText({0x60, 0x05, 0x00, 0x65}), 0},
        {"a lone ETX", {0x03}, -397},
        {"no reply", {}, -200},
    };
    for (const auto& c : cases) {
        reader->Script(c.reply);
        EXPECT_EQ(CardStatus(&slot), c.result) << c.what;
        // The scripted reply serves one request. The plain request after it must succeed, which
        // shows that a bad or overlong reply leaves nothing behind to spoil the next exchange.
        EXPECT_EQ(CardStatus(&slot), 0) << c.what << ": next request";
    }
}

TEST_F(CardReaderTest, HexReaderRunsCardOrders) {
    Attach(Kind::HexId0700, true);
    std::uint8_t answer[128];
    ASSERT_EQ(PowerOnCard(&slot, answer), 0);

    // Zero-initialised, so the two header bytes not set here go out as 00 in the expected 00 D6 00
    // 10 04.
    IsoOrderRecord write{};
    write.Ins = 0xD6;
    write.Mode = ISO_MODE_TO_CARD;
    write.P2 = 0x10;
    write.Len = 4;
    std::memcpy(write.Data, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(IsoOrder(&slot, &write), 0);
    EXPECT_EQ(reader->Requests().back(),
              HexText(HexFrame(0x60, 0xDA, {0x00, 0xD6, 0x00, 0x10, 0x04, 0x01, 0x02, 0x03, 0x04})));

    // Reads: the data without the card's status word.
    IsoOrderRecord read{};
    read.Ins = 0xB0;
    read.Mode = ISO_MODE_FROM_CARD;
    read.P2 = 0x10;
    read.Len = 4;
    // Only Len bytes may change: the fifth byte must stay EE, which would fail if the card's
    // status word were copied along. The four bytes read are those the write above put at the same
    // offset.
    std::memset(read.Data, 0xEE, sizeof read.Data);
    EXPECT_EQ(IsoOrder(&slot, &read), 0);
    EXPECT_EQ(reader->Requests().back(), HexText(HexFrame(0x60, 0xDB, {0x00, 0xB0, 0x00, 0x10, 0x04})));
    EXPECT_EQ(Bytes(read.Data, read.Data + 5), (Bytes{0x01, 0x02, 0x03, 0x04, 0xEE}));

    // A memory-card write sends no data on this reader.
    IsoOrderRecord memoryWrite = write;
    // The copy keeps Len 4 and the four data bytes, yet the request is DB with the bare header
    // instead of DA with data. The result is not checked, just what was sent.
    memoryWrite.Ins = 0xD0;
    memoryWrite.Mode = ISO_MODE_MEMORY;
    IsoOrder(&slot, &memoryWrite);
    EXPECT_EQ(reader->Requests().back(), HexText(HexFrame(0x60, 0xDB, {0x00, 0xD0, 0x00, 0x10, 0x04})));

    reader->With([](readersim::ReaderModel& m) { m.card.refuseOrders = std::make_pair(std::uint8_t{0x6A}, std::uint8_t{0x82}); });
    EXPECT_EQ(IsoOrder(&slot, &read), 231);
}

TEST_F(CardReaderTest, HexReaderEjectsAfterPowerOffAndPlainReaderOffersNoTransport) {
    Attach(Kind::HexPlain, true);
    const std::size_t before = reader->Requests().size();
    EXPECT_EQ(EjectCard(&slot), -391);
    // Counting the requests shows that no eject command was tried: the -391 comes after the
    // power-off, and the card is still in below.
    ASSERT_EQ(reader->Requests().size(), before + 1);  // only the power-off went out
    EXPECT_EQ(reader->Requests().back(), HexText(HexFrame(0x60, 0x4D, {})));
    EXPECT_EQ(CardStatus(&slot), 0);
}

TEST_F(CardReaderTest, HexReaderGivesSwitchFlagsWheneverTheChecksumIsRight) {
    Attach(Kind::HexMotor);
    Bytes badChecksum = HexFrame(0x60, 0x00, {0x05});
    // Damaged before the hex encoding, so the text stays well formed and only the checksum test
    // can fail: 60 ^ 02 ^ 00 ^ 05 = 67 is sent as 66.
    badChecksum.back() ^= 0x01;
    const struct {
        const char* what;
        Bytes reply;
        std::int32_t result;
        std::uint8_t flags;
    } cases[] = {
        {"success", Reply(0x00, {0x03}), 0, 0x03},
        {"a reader status besides success", Reply(0x10, {0x05}), 236, 0x05},
        {"checksum wrong", HexText(badChecksum), -397, 0xAA},
        {"no flag byte", Reply(0x00), -390, 0xAA},
    };
    for (const auto& c : cases) {
        reader->Script(c.reply);
        // AA marks an output that was not written. The first two rows must replace it, even with
        // the error result 236; the last two must leave it alone.
        std::uint8_t flags = 0xAA;
        EXPECT_EQ(MotorSwitchStatus(&slot, &flags), c.result) << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }
}

TEST_F(CardReaderTest, PowerOnWithoutAnAnswerBufferStillPowersTheCard) {
    for (Kind kind : {Kind::HexMotor, Kind::BinaryMotor}) {
        Attach(kind, true);
        EXPECT_EQ(PowerOnCard(&slot, nullptr), 0) << static_cast<int>(kind);
        // With no buffer to inspect, the simulator's own state proves that the power-on really
        // reached the card.
        EXPECT_TRUE(reader->With([](readersim::ReaderModel& m) { return m.powered; }));
    }
}
