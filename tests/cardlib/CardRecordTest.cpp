// Card records on each kind of card and reader: what the exports write is
// what the card's memory holds at the kind's addresses, and what they read
// back; blank and new cards are prepared; foreign and damaged cards fail
// without out-values.
#include <gtest/gtest.h>

#include "CardRecordFixture.h"
#include "TestSupport.h"

using readersim::Bytes;
using readersim::CardKind;
using readersim::Kind;

namespace {

readersim::CardRecordValues Voter() {
    readersim::CardRecordValues v;
    v.type = 0x11;
    v.id = "V00012345678";  // all 12 characters used
    v.pin = "K7Q2";
    v.party = -1;
    v.level1 = -1;
    v.level2 = -1;
    v.level3 = -1;
    v.byAccLevel = 255;
    return v;
}

struct KindCase {
    Kind reader;
    CardKind card;
    const char* name;
    std::size_t record, names, details, street;
};

const KindCase kKindCases[] = {
    {Kind::BinaryMotor, CardKind::MemoryCoded, "kind2-binary", 0x30, 0x80, 0x100, 0x158},
    {Kind::BinaryMotor, CardKind::FileSystem, "kind4-binary", 0x00, 0x50, 0xD0, 0x128},
    {Kind::BinaryMotor, CardKind::MemoryPlain, "kind5-binary", 0x00, 0x2A, 0x6A, 0x96},
    {Kind::HexMotor, CardKind::MemoryCoded, "kind2-hex", 0x30, 0x80, 0x100, 0x158},
    {Kind::HexId0700, CardKind::FileSystem, "kind4-hex", 0x00, 0x50, 0xD0, 0x128},
};

}  // namespace

TEST_F(CardRecordTest, RecordsAndRegistrationsRoundTripOnEveryKind) {
    for (const auto& c : kKindCases) {
        SCOPED_TRACE(c.name);
        Attach(c.reader);
        Insert(readersim::BlankCard(c.card));
        const auto voter = Voter();

        ASSERT_EQ(WriteCard(&slot, voter), 0);
        EXPECT_EQ(Memory(c.record, 37), voter.Encode());
        const CardRead back = ReadCard(&slot);
        ASSERT_EQ(back.result, 0);
        EXPECT_EQ(back.type, voter.type);
        EXPECT_EQ(back.Id(), voter.id);
        EXPECT_EQ(back.Pin(), voter.pin);
        EXPECT_EQ(back.party, -1);
        EXPECT_EQ(back.level1, -1);
        EXPECT_EQ(back.level2, -1);
        EXPECT_EQ(back.level3, -1);
        EXPECT_EQ(back.byAccLevel, 255);
        EXPECT_EQ(back.reserved, 0x5555);  // never written

        const RegFields reg = RegFields::Sample();
        ASSERT_EQ(WriteReg(&slot, reg), 0);
        EXPECT_EQ(Memory(c.names, 64), reg.Names());
        EXPECT_EQ(Memory(c.details, 44), reg.Details());
        EXPECT_EQ(Memory(c.street, 64), reg.Street());
        RegFields regBack;
        ASSERT_EQ(ReadReg(&slot, regBack), 0);
        EXPECT_TRUE(regBack == reg);
        // The registration did not disturb the record.
        EXPECT_EQ(Memory(c.record, 37), voter.Encode());
        if (c.reader == Kind::BinaryMotor) {
            testsupport::WriteFileBytes(testsupport::ArtifactPath(std::string("card-memory-") + c.name + ".txt"),
                                        readersim::HexDump(CardInReader().memory));
        }

        // A disabled card reads Type 0; a cancelled one Type 8.
        ASSERT_EQ(DisableCard(&slot, 0x2E91), 0);
        CardRead disabled = ReadCard(&slot);
        ASSERT_EQ(disabled.result, 0);
        EXPECT_EQ(disabled.type, 0);
        // Kind 2 erases the record's first block, Type and four ID bytes.
        EXPECT_EQ(disabled.Id(), c.card == CardKind::MemoryCoded ? std::string(4, '\0') + voter.id.substr(4) : voter.id);
        ASSERT_EQ(CancelCard(&slot, 0x2E91), 0);
        EXPECT_EQ(ReadCard(&slot).type, 8);

        EXPECT_NE(CloseVekHandler(&slot), 0);
    }
}

// A caller that hands a terminated text shorter than its field gets zero
// bytes after it: nothing past the terminator is read or written.
TEST_F(CardRecordTest, TextFieldsEndAtTheirFirstZeroByte) {
    Attach(Kind::BinaryMotor);
    Insert(readersim::BlankCard(CardKind::MemoryCoded));
    // Each buffer holds a short text, its terminator and stray bytes.
    const char id[12] = {'V', '1', '\0', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    const char pin[4] = {'9', '\0', 'y', 'y'};
    ASSERT_EQ(SetCardInfo(&slot, 0x2E91, 1, pin, 0, id, 0, 2, 3, 4, 5), 0);
    readersim::CardRecordValues expected;
    expected.id = "V1";
    expected.pin = "9";
    expected.party = 2, expected.level1 = 3, expected.level2 = 4, expected.level3 = 5;
    EXPECT_EQ(Memory(0x30, 37), expected.Encode());

    RegFields reg;
    std::memcpy(reg.last, "Doe\0zzzz", 8);
    std::memcpy(reg.state, "O\0", 2);
    std::memcpy(reg.street, "1 Main St\0qqqq", 14);
    ASSERT_EQ(WriteReg(&slot, reg), 0);
    RegFields clean;
    std::memcpy(clean.last, "Doe", 3);
    clean.state[0] = 'O';
    std::memcpy(clean.street, "1 Main St", 9);
    EXPECT_EQ(Memory(0x80, 64), clean.Names());
    EXPECT_EQ(Memory(0x100, 44), clean.Details());
    EXPECT_EQ(Memory(0x158, 64), clean.Street());
}

TEST_F(CardRecordTest, BlankHalfPreparedAndNewCardsArePreparedWithTheLibrarysCodes) {
    const readersim::CardCodes codes;
    Attach(Kind::BinaryMotor);
    const struct {
        const char* what;
        readersim::SimCard card;
    } cases[] = {{"blank memory card", readersim::BlankCard(CardKind::MemoryCoded)},
                 {"preparation cut short", readersim::HalfPreparedCard()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Insert(c.card);
        // Reading prepares the card.
        const CardRead read = ReadCard(&slot);
        EXPECT_EQ(read.result, 0);
        const auto card = CardInReader();
        EXPECT_EQ(Bytes(card.memory.begin() + 0x20, card.memory.begin() + 0x22), (Bytes{0x2E, 0x91}));
        EXPECT_EQ(card.longCode, codes.write);
    }

    // A new file card gets the file code in place of its maker's code, and
    // its record's Type reads 0.
    Insert(readersim::BlankCard(CardKind::FileSystem));
    const CardRead read = ReadCard(&slot);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.type, 0);
    EXPECT_EQ(CardInReader().fileCode, codes.FileCode());

    // A prepared card carries the library's code, whatever code the caller
    // passed: a caller with another code cannot use it.
    Insert(readersim::BlankCard(CardKind::MemoryCoded));
    EXPECT_EQ(WriteCard(&slot, Voter(), 0x1111), 231);
    EXPECT_EQ(Memory(0x20, 2), (Bytes{0x2E, 0x91}));
    EXPECT_EQ(WriteCard(&slot, Voter()), 0);
}

TEST_F(CardRecordTest, ForeignCardsFailAndKeepTheirMemory) {
    Attach(Kind::BinaryMotor);
    for (CardKind kind : {CardKind::MemoryCoded, CardKind::FileSystem}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Insert(readersim::ForeignCard(kind));
        const auto before = CardInReader();
        const CardRead read = ReadCard(&slot);
        EXPECT_EQ(read.result, 231);
        EXPECT_TRUE(read.Untouched());
        EXPECT_EQ(WriteCard(&slot, Voter()), 231);
        RegFields reg;
        EXPECT_NE(ReadReg(&slot, reg), 0);
        EXPECT_NE(DisableCard(&slot, 0x2E91), 0);
        EXPECT_NE(CancelCard(&slot, 0x2E91), 0);
        EXPECT_EQ(CardInReader().memory, before.memory);
        EXPECT_EQ(CardInReader().fileCode, before.fileCode);
        EXPECT_EQ(CardInReader().longCode, before.longCode);
    }
}

TEST_F(CardRecordTest, DamagedCardsFailWithoutOutValues) {
    Attach(Kind::BinaryMotor);
    Insert(readersim::DamagedCard(readersim::Damage::UnknownAnswer));
    const CardRead unknown = ReadCard(&slot);
    EXPECT_EQ(unknown.result, -389);
    EXPECT_TRUE(unknown.Untouched());
    EXPECT_EQ(WriteCard(&slot, Voter()), -389);
    EXPECT_EQ(DisableCard(&slot, 0x2E91), -389);

    // A card that stops answering in the middle of a write.
    Insert(readersim::DamagedCard(readersim::Damage::SilentMidWrite));
    EXPECT_EQ(WriteCard(&slot, Voter()), 231);

    // On a hex-text reader the silent card is refused by the reader.
    Attach(Kind::HexMotor);
    Insert(readersim::DamagedCard(readersim::Damage::UnknownAnswer));
    EXPECT_EQ(ReadCard(&slot).result, -389);
}

// Whatever stood in the order's buffer before never passes for card data.
TEST_F(CardRecordTest, AReadThatBringsFewerBytesThanAskedFails) {
    for (Kind reader : {Kind::BinaryMotor, Kind::HexMotor}) {
        SCOPED_TRACE(static_cast<int>(reader));
        Attach(reader);
        auto card = readersim::WrittenCard(CardKind::FileSystem, Voter());
        card.readsShortBy = 5;
        Insert(card);
        const CardRead read = ReadCard(&slot);
        EXPECT_EQ(read.result, 231);
        EXPECT_TRUE(read.Untouched());
        RegFields reg;
        EXPECT_NE(ReadReg(&slot, reg), 0);
        EXPECT_TRUE(reg == RegFields());
    }
}

TEST_F(CardRecordTest, WaitsForACardAndForAClearPath) {
    Attach(Kind::BinaryMotor);
    // One poll and one pause without a card; the card found at once.
    std::size_t before = reader->Requests().size();
    EXPECT_EQ(PLIsCardInserted(&slot), 234);
    EXPECT_EQ(reader->Requests().size(), before + 1);
    Insert(readersim::BlankCard(CardKind::MemoryPlain));
    EXPECT_EQ(PLIsCardInserted(&slot), 0);

    // Switch byte 70: the path is clear at the first poll.
    before = reader->Requests().size();
    EXPECT_EQ(PLIsCardClear(&slot), 0);
    EXPECT_EQ(reader->Requests().size(), before + 1);

    // A reader that has gone silent: the wait ends within its bound and
    // the card is retained.
    reader->With([](readersim::ReaderModel& m) { m.mute = true; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PLIsCardClear(&slot), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    // 125 s at the tests' scale, plus at most one slow poll.
    EXPECT_LT(took, std::chrono::milliseconds(125'000 * kTestTimePercent / 100 + 2'000));
    EXPECT_GE(took, std::chrono::milliseconds(125'000 * kTestTimePercent / 100));
}

TEST_F(CardRecordTest, AReaderWithoutSwitchesHasAClearPathAtOnce) {
    Attach(Kind::HexPlain);
    const std::size_t before = reader->Requests().size();
    EXPECT_EQ(PLIsCardClear(&slot), 0);
    EXPECT_EQ(PLIsCardInserted(&slot), -391);
    EXPECT_EQ(reader->Requests().size(), before);
}

TEST_F(CardRecordTest, MalformedCodeSettingsFailTheRecordFunctions) {
    Attach(Kind::BinaryMotor);
    Insert(readersim::BlankCard(CardKind::MemoryCoded));
    for (const char* name : {"MemoryCardWriteCode", "FileCardTransportCode"}) {
        SCOPED_TRACE(name);
        SetSettingText(name, "A35C0E719B24D86");  // 15 digits
        EXPECT_EQ(WriteCard(&slot, Voter()), 231);
        EXPECT_TRUE(ReadCard(&slot).Untouched());
        SetSettingText(name, name[0] == 'M' ? "A35C0E719B24D866" : "3132333435363738");
    }
    EXPECT_EQ(WriteCard(&slot, Voter()), 0);
}
