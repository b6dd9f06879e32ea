// The escape-command track reader (type 5): status texts, track texts, its
// initialisation, eject, lamps and switch flags, and the record functions on
// its track cards.
#include <gtest/gtest.h>

#include <cstring>

#include "CardRecordFixture.h"
#include "cardlib/CardRecord.h"
#include "cardlib/ProtocolC.h"
#include "platform/Exception.h"

using readersim::Bytes;
using readersim::Kind;

namespace {

// The escape letters the reader received, in order.
std::string Letters(const std::vector<Bytes>& requests, std::size_t from = 0) {
    std::string letters;
    for (std::size_t i = from; i < requests.size(); ++i)
        if (requests[i].size() == 2 && requests[i][0] == 0x1B)
            letters.push_back(static_cast<char>(requests[i][1]));
    return letters;
}

}  // namespace

TEST(EscapeReaderText, StatusColumnsTellTheCard) {
    const struct {
        const char* text;
        std::int32_t status;
    } cases[] = {
        {"0000100000", 0},    // column 4: card present, whatever the rest says
        {"0100111110", 0},
        {"0000001100", 0},    // columns 8, 7, 6 read 0, 1, 1
        {"0000001110", 234},  // column 8 is 1
        {"0100000000", 236},  // column 1
        {"0000000000", 234},
        {"", 234},            // an empty text: no card
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProtocolC::EscParseStatus(c.text), c.status) << c.text;

    EXPECT_EQ(CProtocolC::SwitchFlags("000000000"), 0xFF);
    EXPECT_EQ(CProtocolC::SwitchFlags("000000001"), 0xF6);
    EXPECT_EQ(CProtocolC::SwitchFlags("000000111"), 0xF0);
    EXPECT_EQ(CProtocolC::SwitchFlags("00000001"), 0xFD);
}

TEST(EscapeReaderText, TrackTextsBecomeCardRecords) {
    const std::string id12 = "123456789012";
    const struct {
        const char* what;
        std::string text;
        std::int32_t result;
        std::int32_t type, level1, level2, level3, party;
        std::string id, pin;
        std::uint8_t byAccLevel;
    } cases[] = {
        {"nine fields", "M0^V^" + id12 + "^3^12^0^2^AB7Z^1?", 0, 1, 3, 12, -1, 2, id12, "AB7Z", '1'},
        {"seven fields: no PIN, no level byte", "M0^V^" + id12 + "^3^12^0^2?", 0, 1, 3, 12, -1, 2, id12,
         std::string(4, '\0'), 0},
        {"access card", "M0%A%ADMIN%0%0%0%0", 0, 4, -1, -1, -1, -1, std::string("ADMIN") + std::string(7, '\0'),
         std::string(4, '\0'), 0},
        {"long ID keeps its first 12", "M0^V^ABCDEFGHIJKLMNO^ 7^-2^x^0^12345^", 0, 1, 7, -2, -1, -1, "ABCDEFGHIJKL",
         "1234", 0},
        {"other type letter", "M0^Q^1^1^1^1^1", 0, 0, 1, 1, 1, 1, "1" + std::string(11, '\0'), std::string(4, '\0'), 0},
        {"begins with a separator", "^M0^V^1^1^1^1^1", 231, 0, 0, 0, 0, 0, "", "", 0},
        {"field 0 not M0", "M1^V^1^1^1^1^1", 231, 0, 0, 0, 0, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t data[128];
        std::memset(data, 0xEE, sizeof data);
        ASSERT_EQ(CProtocolC::ParseTrackText(c.text, data), c.result);
        if (c.result != 0)
            continue;
        const CCardRecord r = CCardRecord::Unpack(data);
        EXPECT_EQ(r.Type, c.type);
        EXPECT_EQ(std::string(r.ID, 12), c.id);
        EXPECT_EQ(r.Level1, c.level1);
        EXPECT_EQ(r.Level2, c.level2);
        EXPECT_EQ(r.Level3, c.level3);
        EXPECT_EQ(r.Party, c.party);
        EXPECT_EQ(std::string(r.PIN, 4), c.pin);
        EXPECT_EQ(r.ByAccLevel, c.byAccLevel);
        EXPECT_EQ(data[127], 0);  // the whole record area is cleared first
    }
    std::uint8_t data[128];
    EXPECT_THROW(CProtocolC::ParseTrackText("M0^V^1^2^3^4?", data), CException);
}

TEST(EscapeReaderText, RepliesMustBeginWithStxAndNotWithNak) {
    const struct {
        const char* what;
        Bytes raw;
        bool failedRead;
        bool answered;
        std::string text;
    } cases[] = {
        {"framed text", {0x02, 'A', 'B', 0x03}, false, true, "AB"},
        {"silence is an empty answer", {}, false, true, ""},
        {"cut off by quiet", {0x02, 'A'}, false, true, "A"},
        {"cut off by a failed read", {0x02, 'A'}, true, false, ""},
        {"no STX", {'A', 'B', 0x03}, false, false, ""},
        {"NAK", {0x02, 0x15, 0x03}, false, false, "\x15"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(CProtocolC::ParseEscReply(c.raw.data(), c.raw.size(), c.failedRead, text), c.answered) << c.what;
        if (c.answered) {
            EXPECT_EQ(text, c.text) << c.what;
        }
    }
    // A reply longer than the text buffer keeps 127 characters.
    Bytes longReply = {0x02};
    longReply.resize(201, 'x');
    longReply.push_back(0x03);
    std::string text;
    EXPECT_TRUE(CProtocolC::ParseEscReply(longReply.data(), longReply.size(), false, text));
    EXPECT_EQ(text.size(), 127u);
}

TEST_F(CardRecordTest, EscapeReaderInitialisesAndSwitchesItsLamps) {
    Attach(Kind::EscapeTrack);
    // Detection's status query, then T A E R and the state query, then the
    // ready lamp.
    EXPECT_EQ(Letters(reader->Requests()), "STAERVY");
    EXPECT_NE(CloseVekHandler(&slot), 0);
    // Eject (state query; E only when a card may be in), ready lamp off, close.
    EXPECT_EQ(Letters(reader->Requests()).substr(7), "VZD");

    // 'A' refused: neither 'E' nor 'R' follows.
    Start(Kind::EscapeTrack);
    reader->With([](readersim::ReaderModel& m) { m.escNak.insert('A'); });
    ASSERT_EQ(OpenVekHandler(&slot, 0), 0);
    EXPECT_EQ(Letters(reader->Requests()), "STAVY");
}

TEST_F(CardRecordTest, EscapeReaderReportsCardsAndPathFromItsStatusText) {
    Attach(Kind::EscapeTrack);
    EXPECT_EQ(CardStatus(&slot), 234);
    EXPECT_EQ(PLIsCardInserted(&slot), 234);
    Insert(readersim::TrackCard("M0^V^1^1^1^1^1?"));
    EXPECT_EQ(CardStatus(&slot), 0);
    std::uint8_t flags = 0;
    EXPECT_EQ(MotorSwitchStatus(&slot, &flags), 0);
    EXPECT_EQ(flags, 0xF6);  // column 8: a card in the path

    reader->With([](readersim::ReaderModel& m) { m.escStatus = "0100000100"; });
    EXPECT_EQ(CardStatus(&slot), 236);
    EXPECT_EQ(MotorSwitchStatus(&slot, &flags), 236);
    EXPECT_EQ(flags, 0xFD);

    // A refused query leaves the last status as it stood.
    reader->With([](readersim::ReaderModel& m) { m.escNak.insert('S'); });
    EXPECT_EQ(CardStatus(&slot), 236);
    flags = 0xAA;
    EXPECT_EQ(MotorSwitchStatus(&slot, &flags), -390);
    EXPECT_EQ(flags, 0xAA);

    // Eject sends 'E' unless the state says no card is in.
    reader->With([](readersim::ReaderModel& m) { m.escNak.clear(); m.escStatus.reset(); });
    std::size_t before = reader->Requests().size();
    EXPECT_EQ(EjectCard(&slot), 0);
    EXPECT_EQ(Letters(reader->Requests(), before), "VE");
    before = reader->Requests().size();
    EXPECT_EQ(EjectCard(&slot), 0);
    EXPECT_EQ(Letters(reader->Requests(), before), "V");

    // The unplugged reader: silence is no card, for ever, and a clear path.
    reader->With([](readersim::ReaderModel& m) { m.mute = true; });
    EXPECT_EQ(CardStatus(&slot), 234);
    EXPECT_EQ(PLIsCardClear(&slot), 0);
    EXPECT_EQ(RetainCard(&slot), -390);
    EXPECT_EQ(SetC4(&slot, 1), -391);
}

TEST_F(CardRecordTest, EscapeReaderReadsTrackCardsAndWritesNothing) {
    Attach(Kind::EscapeTrack);
    readersim::CardRecordValues admin;
    admin.type = 4;
    admin.id = "ADM7";
    admin.pin = "4411";
    admin.byAccLevel = '2';
    Insert(readersim::WrittenCard(readersim::CardKind::Track, admin));
    reader->With([](readersim::ReaderModel& m) { m.escAckFirst = true; });
    const std::size_t before = reader->Requests().size();
    const CardRead read = ReadCard(&slot);
    ASSERT_EQ(read.result, 0);
    EXPECT_EQ(read.type, 4);
    EXPECT_EQ(read.Id(), std::string("ADM7") + std::string(8, '\0'));
    EXPECT_EQ(read.Pin(), "4411");
    EXPECT_EQ(read.byAccLevel, '2');
    EXPECT_EQ(read.level1, -1);
    // The first attempt's busy lamp, then the track read: busy lamp on,
    // status (answered ACK first, then the text), busy lamp again, track,
    // lamp off for the read and for the record function.
    EXPECT_EQ(Letters(reader->Requests(), before), "XYXSXIYY");

    EXPECT_EQ(WriteCard(&slot, admin), -389);
    EXPECT_EQ(DisableCard(&slot, 0x2E91), 0);
    EXPECT_EQ(CancelCard(&slot, 0x2E91), 0);
    RegFields reg;
    EXPECT_EQ(WriteReg(&slot, reg), -389);
    EXPECT_TRUE(reader->With([](readersim::ReaderModel& m) { return m.cardPresent; }));

    // Bad track texts: too few fields, or not a card record.
    for (const char* text : {"M0^V^0042?", "X9^V^1^1^1^1^1?"}) {
        SCOPED_TRACE(text);
        Insert(readersim::TrackCard(text));
        const std::size_t at = reader->Requests().size();
        const CardRead bad = ReadCard(&slot);
        EXPECT_EQ(bad.result, 231);
        EXPECT_TRUE(bad.Untouched());
        EXPECT_EQ(Letters(reader->Requests(), at).back(), 'Y');  // busy lamp off
    }

    // A refused track read ejects the card.
    Insert(readersim::TrackCard("M0^V^1^1^1^1^1?"));
    reader->With([](readersim::ReaderModel& m) { m.escNak.insert('I'); });
    EXPECT_EQ(ReadCard(&slot).result, 231);
    EXPECT_FALSE(reader->With([](readersim::ReaderModel& m) { return m.cardPresent; }));
}
