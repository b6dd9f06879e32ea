// Opening and closing the reader port, detection of the reader type and the
// dispatch of the exported functions by reader type.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "CardReaderFixture.h"

using readersim::Kind;

namespace {

struct Signature {
    std::int32_t retain, door, load0, id;
    bool operator==(const Signature&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Signature& s) {
    return os << "{retain " << s.retain << ", door " << s.door << ", load " << s.load0 << ", id " << s.id << "}";
}

}  // namespace

// Each reader type answers a different set of functions: which ones it
// offers, and which protocol it is asked in, tell the detected type.
TEST_F(CardReaderTest, DetectsEachReaderTypeFromItsAnswers) {
    const struct {
        Kind kind;
        Signature expected;
    } cases[] = {
        {Kind::HexPlain, {-391, -391, -391, 0}},     // type 0: no transport
        {Kind::HexMotor, {0, 0, 234, 0}},            // type 1: retain, door, load command
        {Kind::HexId0700, {-391, -391, 234, 0}},     // type 2: status polls, identity
        {Kind::BinaryPlain, {-391, -391, 234, -391}},// type 3
        {Kind::BinaryMotor, {-391, 0, 234, -391}},   // type 4: door bit
        {Kind::EscapeTrack, {-390, -390, 234, -390}},// type 5: escape commands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Attach(c.kind);
        std::int32_t open = -5;
        std::uint8_t id[4] = {};
        Signature got;
        got.retain = RetainCard(&slot);
        got.door = DoorStatus(&slot, &open);
        got.load0 = LoadCard(&slot, 0);
        got.id = ReaderId(&slot, id);
        EXPECT_EQ(got, c.expected);
        if (c.kind == Kind::HexId0700) {
            EXPECT_EQ(std::vector<std::uint8_t>(id, id + 4), (std::vector<std::uint8_t>{0x00, 0x07, 0x00, 0x03}));
        }
        EXPECT_NE(CloseVekHandler(&slot), 0);
        EXPECT_EQ(slot, -1);
    }
}

// A reader that answers the binary probe with an otherwise correct frame
// whose length byte disagrees is still a motorised binary reader: a status
// reply is judged by its checksum and status byte.
TEST_F(CardReaderTest, ASwitchReplyWithADisagreeingLengthByteStillMarksTheMotorisedReader) {
    Start(Kind::BinaryMotor);
    reader->Script({0x01, 0x00, 0x00, 0x02, 0x70, 0x73});
    ASSERT_EQ(OpenVekHandler(&slot, 0), 0);
    EXPECT_EQ(OpenDoor(&slot), 0);  // type 3 would answer -391
}

// An unplugged reader is reported, not waited on: a line where nothing
// answers fails to open like a missing port, and Cancel leaves the slot.
TEST_F(CardReaderTest, ASilentLineIsNoReader) {
    Start(Kind::Silent);
    int boxes = 0;
    SetMessageBoxPresenter([&](const std::string& text, const std::string&, unsigned style) {
        ++boxes;
        EXPECT_NE(text.find("not available right now"), std::string::npos);
        EXPECT_EQ(style & 0xF, MB_RETRYCANCEL);
        return boxes == 1 ? IDRETRY : IDCANCEL;
    });
    std::int32_t untouched = 0;
    EXPECT_EQ(OpenVekHandler(&untouched, 0), -200);
    EXPECT_EQ(boxes, 2);  // Retry tried again
    EXPECT_EQ(untouched, 0);
    // The port was closed again: a reader plugged in now opens.
    reader.reset();
    Attach(Kind::EscapeTrack);
}

// Only descriptors the library opened are read, written or closed: a slot
// holding standard input, or a pipe the caller opened, stays as it is.
TEST_F(CardReaderTest, AnUnopenedSlotIsNeverTouched) {
    Attach(Kind::BinaryMotor, true);  // a reader is open and trusted, on another slot
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    for (std::int32_t held : {0, pipeEnds[1]}) {
        SCOPED_TRACE(held);
        std::int32_t other = held;
        std::uint8_t answer[128];
        std::uint8_t flags = 0;
        EXPECT_EQ(CardStatus(&other), -200);
        EXPECT_EQ(PowerOnCard(&other, answer), -200);
        EXPECT_EQ(EjectCard(&other), -200);
        EXPECT_EQ(MotorSwitchStatus(&other, &flags), -200);
        char id[12], pin[4];
        std::int32_t type = 0, party = 0, l1 = 0, l2 = 0, l3 = 0;
        std::uint8_t level = 0;
        EXPECT_NE(GetCardInfo(&other, 0x2E91, &type, pin, &level, id, nullptr, &party, &l1, &l2, &l3, nullptr), 0);
        // Every other export that takes a slot, for what it writes or closes.
        char field[64] = {};
        IsoOrderRecord order{};
        std::int32_t open = 0;
        PowerOffCard(&other);
        IsoOrder(&other, &order);
        LoadCard(&other, 1);
        RetainCard(&other);
        OpenDoor(&other);
        CloseDoor(&other);
        DoorStatus(&other, &open);
        SetC4(&other, 1);
        ReaderId(&other, answer);
        SetCardInfo(&other, 0x2E91, 1, field, 0, field, 0, 1, 1, 1, 1);
        SetRegInfo(&other, 0x2E91, field, field, field, field, field, field, field, field);
        GetRegInfo(&other, 0x2E91, field, field, field, field, field, field, field, field, nullptr);
        DisableCard(&other, 0x2E91);
        CancelCard(&other, 0x2E91);
        PLIsCardInserted(&other);
        EXPECT_EQ(CloseVekHandler(&other), 0);
        EXPECT_EQ(other, held);
        EXPECT_NE(fcntl(held, F_GETFD), -1) << "still open";
    }
    // Nothing reached the pipe.
    close(pipeEnds[1]);
    char byte;
    EXPECT_EQ(read(pipeEnds[0], &byte, 1), 0);
    close(pipeEnds[0]);
}

TEST_F(CardReaderTest, OpeningSwitchesTheReadyLampOnAndClosingEjectsAndSwitchesItOff) {
    Attach(Kind::BinaryMotor, true);
    const auto first = reader->Requests();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], readersim::BinaryFrame({'8'}));
    EXPECT_EQ(first[1], readersim::BinaryFrame({'L'}));
    EXPECT_NE(CloseVekHandler(&slot), 0);
    EXPECT_EQ(slot, -1);  // the closed handle does not stay in the caller's slot
    const auto all = reader->Requests();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2], readersim::BinaryFrame({'n'}));
    EXPECT_EQ(all[3], readersim::BinaryFrame({'}'}));
    EXPECT_EQ(all[4], readersim::BinaryFrame({'l'}));
    EXPECT_FALSE(reader->With([](readersim::ReaderModel& m) { return m.cardPresent; }));
}

TEST_F(CardReaderTest, PortsThatNameNoDeviceAskToRetryAndCancelGivesPortFailure) {
    int boxes = 0;
    std::string text;
    SetMessageBoxPresenter([&](const std::string& t, const std::string&, unsigned style) {
        ++boxes;
        text = t;
        EXPECT_EQ(style & 0xF, MB_RETRYCANCEL);
        return IDCANCEL;
    });
    SetComPortSetting(1, "/nonexistent/reader");
    for (std::int32_t port : {8, -2, 0}) {
        std::int32_t untouched = 1234;
        EXPECT_EQ(OpenVekHandler(&untouched, port), -200) << port;
        EXPECT_EQ(untouched, 1234);
        EXPECT_EQ(GetHandlerStatus(nullptr), -200);
    }
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(text, "The access card reader is not available right now.  It is probably in use by another "
                    "application.  Press Retry to try again or Cancel to exit.");
}

TEST_F(CardReaderTest, APortStillHeldIsRefusedUntilItsHolderLetsGo) {
    Attach(Kind::BinaryMotor);
    std::int32_t second = -1;
    int boxes = 0;
    SetMessageBoxPresenter([&](const std::string&, const std::string&, unsigned) {
        // The first holder closes while the box is up; Retry then succeeds.
        if (++boxes == 1) {
            EXPECT_NE(CloseVekHandler(&slot), 0);
        }
        return IDRETRY;
    });
    EXPECT_EQ(OpenVekHandler(&second, 0), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_GE(second, 0);
    slot = second;
}

TEST_F(CardReaderTest, TestModeAnswersWithoutAPortAndClosesNothing) {
    std::int32_t untouched = 77;
    EXPECT_EQ(OpenVekHandler(&untouched, -1), 0);
    EXPECT_EQ(untouched, 77);
    std::uint8_t answer[128] = {};
    std::uint8_t flags = 0xAA;
    std::int32_t open = 5;
    EXPECT_EQ(CardStatus(&untouched), 0);
    EXPECT_EQ(PowerOnCard(&untouched, answer), 0);
    EXPECT_EQ(LoadCard(&untouched, 3), 0);
    EXPECT_EQ(EjectCard(&untouched), 0);
    EXPECT_EQ(DoorStatus(&untouched, &open), -391);
    EXPECT_EQ(MotorSwitchStatus(&untouched, &flags), -391);
    EXPECT_EQ(flags, 0xAA);
    EXPECT_EQ(GetHandlerStatus(nullptr), -391);
    // The slot holds no handle of ours, so nothing is closed.
    EXPECT_EQ(CloseVekHandler(&untouched), 0);
    EXPECT_EQ(untouched, 77);
}

TEST_F(CardReaderTest, GetHandlerStatusKeepsTheLastCallsResult) {
    Attach(Kind::BinaryMotor, false);
    EXPECT_EQ(CardStatus(&slot), 234);
    EXPECT_EQ(GetHandlerStatus(nullptr), 234);
    SetCard(true);
    EXPECT_EQ(CardStatus(&slot), 0);
    EXPECT_EQ(GetHandlerStatus(nullptr), 0);
}
