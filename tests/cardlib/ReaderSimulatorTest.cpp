// The simulator against the byte examples of the reader protocols, so the
// card library is tested against readers that speak them.
#include <gtest/gtest.h>

#include "ReaderSimulator.h"

using readersim::Bytes;
using readersim::Kind;
using readersim::ReaderModel;

// Feeds request bytes to ReaderModel::Answer and compares the replies byte for byte. The frame
// builders are pinned first, against literal bytes, because the later tests use them for both
// requests and expected replies. A model keeps its state between calls, such as the card present,
// its power and its memory, so the order of the Answer calls within a test matters. Binary readers
// take and give raw frames, hex readers take the raw frame but reply in hex text ending in 0x03,
// and the escape reader takes single letters.
TEST(ReaderSimulator, BuildsTheFramesOfBothProtocols) {
    EXPECT_EQ(readersim::BinaryFrame({'$'}), (Bytes{0x01, 0x00, 0x00, 0x01, 0x24, 0x24}));
    EXPECT_EQ(readersim::BinaryFrame({'T', 0x04}), (Bytes{0x01, 0x00, 0x00, 0x02, 0x54, 0x04, 0x53}));
    // The second byte counts the command and its data, and the last is the XOR of all bytes before
    // it: 0x60 ^ 0x01 ^ 0x30 = 0x51. With one data byte the count becomes 2, and 0x60 ^ 0x02 ^
    // 0x31 ^ 0x0A = 0x59.
    EXPECT_EQ(readersim::HexFrame(0x60, 0x30, {}), (Bytes{0x60, 0x01, 0x30, 0x51}));
    EXPECT_EQ(readersim::HexFrame(0x60, 0x6E, {}), (Bytes{0x60, 0x01, 0x6E, 0x0F}));
    EXPECT_EQ(readersim::HexFrame(0x60, 0x31, {0x0A}), (Bytes{0x60, 0x02, 0x31, 0x0A, 0x59}));
    EXPECT_EQ(readersim::HexText({0x60, 0x01, 0x30, 0x51}), (Bytes{'6', '0', '0', '1', '3', '0', '5', '1', 0x03}));
    // The text goes in without its closing 0x03. Lower-case digits make the decoder return no
    // value at all, not a partly decoded frame.
    EXPECT_EQ(readersim::DecodeHexText({'6', '0', 'F', 'B'}), (Bytes{0x60, 0xFB}));
    EXPECT_FALSE(readersim::DecodeHexText({'6', '0', 'f', 'b'}));
}

// Walks one model from no card to a powered and then an ejected card. The status byte tells three
// states apart: 0x00 before a card was seen, 0x02 with a card in place, and 0x04 after the eject,
// so a reader that has ejected does not look like a fresh one.
TEST(ReaderSimulator, BinaryReaderAnswersStatusPowerAndSwitches) {
    ReaderModel model(Kind::BinaryMotor);
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'$'})), readersim::BinaryFrame({0x00}));
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'N'})), readersim::BinaryFrame({'*'}));
    model.cardPresent = true;
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'$'})), readersim::BinaryFrame({0x02}));
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'N'})), readersim::BinaryFrame(model.card.answerToReset));
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'8'})), readersim::BinaryFrame({0x70}));
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'}'})), readersim::BinaryFrame({'^'}));
    EXPECT_FALSE(model.cardPresent);
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({'$'})), readersim::BinaryFrame({0x04}));

    ReaderModel plain(Kind::BinaryPlain);
    // Index 4 is the first payload byte, after the four header bytes. A plain reader must not give
    // 0x70 here, since that is how the motorised one answers the switch request.
    EXPECT_NE(plain.Answer(readersim::BinaryFrame({'8'}))[4], 0x70);
}

// A reader that holds an ejected card in its mouth reports the card path
// blocked until someone takes the card; the card library's wait for a clear
// path (PLIsCardClear) waits that long.
TEST(ReaderSimulator, AnEjectedCardHeldInTheMouthBlocksThePathUntilTaken) {
    struct Case {
        Kind kind;
        Bytes eject, switches;
        // Bit 0 has opposite senses in the two protocols: the binary reply goes from 0x70 to 0x71
        // when the path is blocked, the hex one from 0x07 to 0x06.
        Bytes clear, blocked;  // the switch replies
    };
    const Case cases[] = {
        {Kind::BinaryMotor, readersim::BinaryFrame({'}'}), readersim::BinaryFrame({'8'}), readersim::BinaryFrame({0x70}),
         readersim::BinaryFrame({0x71})},
        {Kind::HexMotor, readersim::HexFrame(0x60, 0x32, {}), readersim::HexFrame(0x60, 0x3A, {}),
         readersim::HexText(readersim::HexFrame(0x60, 0x00, {0x07})),
         readersim::HexText(readersim::HexFrame(0x60, 0x00, {0x06}))},
    };
    for (const Case& c : cases) {
        for (bool hold : {false, true}) {
            SCOPED_TRACE(std::string(readersim::IsBinary(c.kind) ? "binary" : "hex") + (hold ? ", held" : ""));
            ReaderModel model(c.kind);
            model.holdEjectedCard = hold;
            model.Insert(readersim::GenericCard());
            EXPECT_EQ(model.Answer(c.switches), c.clear);
            model.Answer(c.eject);
            EXPECT_FALSE(model.cardPresent);
            // The card counts as gone from the reader in both runs, so cardPresent cannot tell
            // them apart; the switch reply alone shows whether it still sits in the mouth.
            EXPECT_EQ(model.Answer(c.switches), hold ? c.blocked : c.clear);
            // Take also runs when nothing was held, and must then leave the path clear.
            model.Take();
            EXPECT_EQ(model.Answer(c.switches), c.clear);
        }
    }
}

// Writes two bytes at offset 0x0010 and reads three back. The third byte, 0x00, is memory the
// write did not touch, so a write that ran past its length would show. A successful read returns
// the bare data, with no 0x90 0x00 behind it.
TEST(ReaderSimulator, BinaryReaderRunsCardOrdersOnItsMemory) {
    ReaderModel model(Kind::BinaryMotor);
    model.cardPresent = true;
    model.Answer(readersim::BinaryFrame({'N'}));
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({0x00, 0xD6, 0x00, 0x10, 0x02, 0xAB, 0xCD})),
              readersim::BinaryFrame({0x90, 0x00}));
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({0x00, 0xB0, 0x00, 0x10, 0x03})),
              readersim::BinaryFrame({0xAB, 0xCD, 0x00}));
    // From here the card answers orders with this status pair, so the read that worked a moment
    // ago yields 0x6A 0x82 and no data.
    model.card.refuseOrders = std::make_pair(std::uint8_t{0x6A}, std::uint8_t{0x82});
    EXPECT_EQ(model.Answer(readersim::BinaryFrame({0x00, 0xB0, 0x00, 0x10, 0x03})),
              readersim::BinaryFrame({0x6A, 0x82}));
}

TEST(ReaderSimulator, HexReaderAnswersInHexText) {
    ReaderModel model(Kind::HexId0700);
    // Replies to these requests come back as text, so each expected frame below is wrapped in
    // HexText while the request is not.
    auto ask = [&](std::uint8_t command, const Bytes& data = {}) {
        return model.Answer(readersim::HexFrame(0x60, command, data));
    };
    EXPECT_EQ(ask(0x30), readersim::HexText(readersim::HexFrame(0x60, 0xFB, {})));
    model.cardPresent = true;
    EXPECT_EQ(ask(0x30), readersim::HexText(readersim::HexFrame(0x60, 0x00, {})));
    // The identity travels last byte first: the library's ReaderId hands out these four bytes as
    // 00 07 00 03.
    EXPECT_EQ(ask(0x39), readersim::HexText(readersim::HexFrame(0x60, 0x00, {0x03, 0x00, 0x07, 0x00})));
    ask(0x34);
    EXPECT_EQ(ask(0x36), readersim::HexText(readersim::HexFrame(0x60, 0x17, {})));

    // The switch request that a motorised hex reader answers with its switch byte gets the bare
    // status 0x16 from the plain type.
    ReaderModel plain(Kind::HexPlain);
    EXPECT_EQ(plain.Answer(readersim::HexFrame(0x60, 0x3A, {})), readersim::HexText(readersim::HexFrame(0x60, 0x16, {})));
}

TEST(ReaderSimulator, HexReaderAnswerToABinaryProbeFailsTheBinaryChecksum) {
    // A hex reader answers the binary switch request with an error reply in
    // text; read as a binary frame, its last byte is not the XOR of the rest.
    const Bytes reply = ReaderModel(Kind::HexMotor).GarbledInputReply();
    std::uint8_t x = 0;
    // Stops before the last byte, the one being checked. Writing the bound as i + 1 keeps an empty
    // reply from wrapping size() - 1 round to a huge number.
    for (std::size_t i = 0; i + 1 < reply.size(); ++i)
        x ^= reply[i];
    EXPECT_NE(x, reply.back());
    EXPECT_EQ(reply.back(), 0x03);
}

// The cards answer orders only once powered, and only in their own class.
TEST(ReaderSimulator, CardsAnswerTheirOwnOrderClassOnlyAfterPowerOn) {
    using readersim::BinaryFrame;
    using readersim::CardKind;
    // One model serves several cards in turn, so each Insert starts again with a card that has not
    // been powered or selected.
    ReaderModel model(Kind::BinaryMotor);
    model.Insert(readersim::BlankCard(CardKind::MemoryCoded));
    const Bytes read = {0xFA, 0xB0, 0x00, 0x30, 0x04};
    EXPECT_EQ(model.Answer(BinaryFrame(read)), BinaryFrame({'*'}));  // not powered
    EXPECT_EQ(model.Answer(BinaryFrame({'N'})), BinaryFrame({0x3B, 'f', 0x00, 0x80}));
    EXPECT_EQ(model.Answer(BinaryFrame(read)), BinaryFrame({0x69, 0x82}));  // short code not given
    // The blank card's code is two zero bytes. Giving it changes the card's state, which is why
    // the same read is refused before this order and succeeds after it.
    EXPECT_EQ(model.Answer(BinaryFrame({0xFA, 0x20, 0x00, 0x20, 0x02, 0x00, 0x00})), BinaryFrame({0x90, 0x00}));
    EXPECT_EQ(model.Answer(BinaryFrame(read)), BinaryFrame({0x00, 0x00, 0x00, 0x00}));
    // Kinds 2 and 4 refuse the plain memory card's class.
    EXPECT_EQ(model.Answer(BinaryFrame({0xDA, 0xB0, 0x00, 0x00, 0x04})), BinaryFrame({0x6E, 0x00}));
    model.Insert(readersim::BlankCard(CardKind::FileSystem));
    model.Answer(BinaryFrame({'N'}));
    EXPECT_EQ(model.Answer(BinaryFrame({0xDA, 0xB0, 0x00, 0x00, 0x04})), BinaryFrame({0x6E, 0x00}));
    EXPECT_EQ(model.Answer(BinaryFrame({0x00, 0xA4, 0x40, 0x00, 0x02, 0x3D, 0x00})), BinaryFrame({0x90, 0x00}));

    // The plain memory card answers after the memory-card select.
    model.Insert(readersim::WrittenCard(CardKind::MemoryPlain, {1, "ID", -1, -1, -1, -1, "1234", 0}));
    EXPECT_EQ(model.Answer(BinaryFrame({'T', 0x04})), BinaryFrame({'^'}));
    // The written card starts with its type, 1, as four bytes with the lowest first, followed by
    // the ID text. Five bytes therefore end at the 'I' of "ID".
    EXPECT_EQ(model.Answer(BinaryFrame({0xDA, 0xB0, 0x00, 0x00, 0x05})), BinaryFrame({0x01, 0x00, 0x00, 0x00, 'I'}));
}

// These replies are text between 0x02 and 0x03 with no length or checksum. A refusal is framed the
// same way, with the single byte 0x15 as its text, and the eject succeeds with an empty text, so
// 0x02 0x03 is a complete reply.
TEST(ReaderSimulator, EscapeReaderAnswersFramedTexts) {
    ReaderModel model(Kind::EscapeTrack);
    EXPECT_EQ(model.Answer({'S'}), (Bytes{0x02, 'A', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1', 0x03}));
    model.Insert(readersim::TrackCard("M0^V^1?"));
    EXPECT_EQ(model.Answer({'I'}), (Bytes{0x02, 'M', '0', '^', 'V', '^', '1', '?', 0x03}));
    model.escNak.insert('I');
    EXPECT_EQ(model.Answer({'I'}), (Bytes{0x02, 0x15, 0x03}));
    EXPECT_EQ(model.Answer({'E'}), (Bytes{0x02, 0x03}));
    EXPECT_FALSE(model.cardPresent);
}
