// The binary-frame readers (types 3 and 4) through the library's exports.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "CardReaderFixture.h"

using readersim::BinaryFrame;
using readersim::Bytes;
using readersim::Kind;

namespace {
IsoOrderRecord Order(std::uint8_t ins, std::int32_t mode, std::uint8_t p2, std::uint8_t len) {
    IsoOrderRecord r{};
    r.Cla = 0x00;
    r.Ins = ins;
    r.Mode = mode;
    r.P1 = 0x00;
    r.P2 = p2;
    r.Len = len;
    return r;
}
}  // namespace

TEST_F(CardReaderTest, BinaryReaderReportsCardAndDoorAndMovesTheCard) {
    Attach(Kind::BinaryMotor, false);
    std::int32_t open = -1;
    EXPECT_EQ(CardStatus(&slot), 234);
    EXPECT_EQ(DoorStatus(&slot, &open), 0);
    EXPECT_EQ(open, -1);  // type 4 leaves the flag unwritten
    EXPECT_EQ(OpenDoor(&slot), 0);
    EXPECT_EQ(DoorStatus(&slot, &open), 242);
    EXPECT_EQ(CloseDoor(&slot), 0);
    EXPECT_EQ(DoorStatus(&slot, &open), 0);

    // A card found by the first poll is drawn in with the load request.
    SetCard(true);
    const std::size_t before = reader->Requests().size();
    EXPECT_EQ(LoadCard(&slot, 3), 0);
    const auto requests = reader->Requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests[before], BinaryFrame({'$'}));
    EXPECT_EQ(requests[before + 1], BinaryFrame({'{'}));

    EXPECT_EQ(EjectCard(&slot), 0);
    EXPECT_EQ(CardStatus(&slot), 234);
    // Only the low byte of tries counts: 256 polls nothing.
    const std::size_t quiet = reader->Requests().size();
    EXPECT_EQ(LoadCard(&slot, 256), 234);
    EXPECT_EQ(reader->Requests().size(), quiet);
    // Two polls, 750 ms apart, then no card.
    EXPECT_EQ(LoadCard(&slot, 2), 234);
    EXPECT_EQ(reader->Requests().size(), quiet + 2);
}

TEST_F(CardReaderTest, BinaryReaderWithoutSwitchesTakesPathFlagsFromCardStatus) {
    Attach(Kind::BinaryPlain, false);
    std::uint8_t flags = 0xAA;
    EXPECT_EQ(MotorSwitchStatus(&slot, &flags), 234);
    EXPECT_EQ(flags, 0x0F);
    SetCard(true);
    EXPECT_EQ(MotorSwitchStatus(&slot, &flags), 0);
    EXPECT_EQ(flags, 0x00);
    // Eject on this reader only powers the card off.
    const std::size_t before = reader->Requests().size();
    EXPECT_EQ(EjectCard(&slot), 0);
    ASSERT_EQ(reader->Requests().size(), before + 1);
    EXPECT_EQ(reader->Requests().back(), BinaryFrame({'n'}));
}

TEST_F(CardReaderTest, BinaryReaderMapsSwitchBytesToPathFlags) {
    Attach(Kind::BinaryMotor);
    const struct {
        std::uint8_t reply;
        std::int32_t result;
        std::uint8_t flags;
    } cases[] = {{0x70, 0, 0x07}, {0x71, 0, 0x06}, {0x72, 0, 0x05}, {0x73, 0, 0x04},
                 {'?', -200, 0xAA}, {0x74, -390, 0xAA}};
    for (const auto& c : cases) {
        reader->With([&](readersim::ReaderModel& m) { m.binarySwitches = c.reply; });
        std::uint8_t flags = 0xAA;
        EXPECT_EQ(MotorSwitchStatus(&slot, &flags), c.result) << int(c.reply);
        EXPECT_EQ(flags, c.flags) << int(c.reply);
    }
}

TEST_F(CardReaderTest, BinaryReaderPowersTheCardOnAndOff) {
    Attach(Kind::BinaryMotor, false);
    std::uint8_t answer[128];
    std::memset(answer, 0xEE, sizeof answer);
    EXPECT_EQ(PowerOnCard(&slot, answer), -389);  // '*': no usable card
    SetCard(true);
    EXPECT_EQ(PowerOnCard(&slot, answer), 0);
    EXPECT_EQ(Bytes(answer, answer + 6), (Bytes{0x04, 0x3B, 0x02, 0x14, 0x50, 0xEE}));
    EXPECT_EQ(PowerOffCard(&slot), 0);
    // A one-byte reply is never an answer to reset.
    reader->Script(BinaryFrame({'^'}));
    EXPECT_EQ(PowerOnCard(&slot, answer), -390);
    reader->Script(BinaryFrame({'?'}));
    EXPECT_EQ(PowerOnCard(&slot, answer), -200);
}

TEST_F(CardReaderTest, BinaryReaderRunsCardOrders) {
    Attach(Kind::BinaryMotor, true);
    std::uint8_t answer[128];
    ASSERT_EQ(PowerOnCard(&slot, answer), 0);

    IsoOrderRecord write = Order(0xD6, ISO_MODE_TO_CARD, 0x20, 37);
    for (int i = 0; i < 37; ++i)
        write.Data[i] = static_cast<std::uint8_t>(0x40 + i);
    EXPECT_EQ(IsoOrder(&slot, &write), 0);
    // The mode request 'A', then the order frame with its data.
    const auto sent = reader->Requests();
    EXPECT_EQ(sent[sent.size() - 2], BinaryFrame({'A'}));
    Bytes expected(write.Data, write.Data + 37);
    const std::uint8_t header[] = {0x00, 0xD6, 0x00, 0x20, 37};
    expected.insert(expected.begin(), std::begin(header), std::end(header));
    EXPECT_EQ(sent.back(), BinaryFrame(expected));

    IsoOrderRecord read = Order(0xB0, ISO_MODE_FROM_CARD, 0x20, 37);
    std::memset(read.Data, 0xEE, sizeof read.Data);
    EXPECT_EQ(IsoOrder(&slot, &read), 0);
    EXPECT_EQ(0, std::memcmp(read.Data, write.Data, 37));
    EXPECT_EQ(read.Data[37], 0xEE);

    // Memory-card reads take data, memory-card writes send it.
    IsoOrderRecord memoryWrite = Order(0xD0, ISO_MODE_MEMORY, 0x00, 3);
    memoryWrite.Data[0] = 0x11;
    memoryWrite.Data[1] = 0x22;
    memoryWrite.Data[2] = 0x33;
    EXPECT_EQ(IsoOrder(&slot, &memoryWrite), 0);
    EXPECT_EQ(reader->Requests()[reader->Requests().size() - 2], BinaryFrame({'B'}));
    EXPECT_EQ(reader->Requests().back(), BinaryFrame({0x00, 0xD0, 0x00, 0x00, 3, 0x11, 0x22, 0x33}));
    IsoOrderRecord memoryRead = Order(0xB0, ISO_MODE_MEMORY, 0x00, 3);
    EXPECT_EQ(IsoOrder(&slot, &memoryRead), 0);
    EXPECT_EQ(Bytes(memoryRead.Data, memoryRead.Data + 3), (Bytes{0x11, 0x22, 0x33}));
}

TEST_F(CardReaderTest, BinaryReaderReportsRefusedAndMissingCards) {
    Attach(Kind::BinaryMotor, true);
    std::uint8_t answer[128];
    ASSERT_EQ(PowerOnCard(&slot, answer), 0);
    reader->With([](readersim::ReaderModel& m) { m.card.refuseOrders = std::make_pair(std::uint8_t{0x6A}, std::uint8_t{0x82}); });
    IsoOrderRecord read = Order(0xB0, ISO_MODE_FROM_CARD, 0, 8);
    EXPECT_EQ(IsoOrder(&slot, &read), 231);
    // 90 00 to a read is success, and those two bytes are its data.
    reader->Script(BinaryFrame({'^'}));
    reader->Script(BinaryFrame({0x90, 0x00}));
    EXPECT_EQ(IsoOrder(&slot, &read), 0);
    EXPECT_EQ(read.Data[0], 0x90);
    EXPECT_EQ(read.Data[1], 0x00);
    // The card does not answer: taken out (234), or unusable (-389).
    reader->Script(BinaryFrame({'^'}));
    reader->Script(BinaryFrame({'*'}));
    reader->Script(BinaryFrame({0x00}));
    EXPECT_EQ(IsoOrder(&slot, &read), 234);
    reader->Script(BinaryFrame({'^'}));
    reader->Script(BinaryFrame({'*'}));
    reader->Script(BinaryFrame({0x02}));
    EXPECT_EQ(IsoOrder(&slot, &read), -389);
    // An order too long for the request frame is refused before anything is sent.
    const std::size_t before = reader->Requests().size();
    IsoOrderRecord huge = Order(0xD6, ISO_MODE_TO_CARD, 0, 119);
    EXPECT_EQ(IsoOrder(&slot, &huge), -390);
    EXPECT_EQ(reader->Requests().size(), before);
}

TEST_F(CardReaderTest, BinaryReaderRejectsBadReplies) {
    Attach(Kind::BinaryMotor, true);
    Bytes offByOneBit = BinaryFrame({0x02});
    offByOneBit.back() ^= 0x01;
    Bytes tooLong = BinaryFrame(Bytes(124, 0x02));  // 129 bytes: past the 128-byte buffer
    Bytes wrongLength = {0x01, 0x00, 0x00, 0x03, 0x02};
    wrongLength.push_back(0x01 ^ 0x03 ^ 0x02);
    const struct {
        const char* what;
        Bytes reply;
        std::int32_t result;
    } cases[] = {
        {"checksum off by one bit", offByOneBit, -397},
        {"cut short", {0x01, 0x00}, -397},
        {"text where a frame belongs", {'6', '0', '0', '1', 0x03}, -397},
        {"longer than the reply buffer", tooLong, -390},
        // A status reply is judged by its checksum and status byte alone.
        {"length byte disagrees with the frame", wrongLength, 0},
        {"empty payload", BinaryFrame({}), -390},
        {"no reply", {}, -200},
    };
    for (const auto& c : cases) {
        reader->Script(c.reply);
        EXPECT_EQ(CardStatus(&slot), c.result) << c.what;
        EXPECT_EQ(GetHandlerStatus(nullptr), c.result) << c.what;
        // The line is in step again for the next request.
        EXPECT_EQ(CardStatus(&slot), 0) << c.what;
    }
}
