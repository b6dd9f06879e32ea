/*
 * Simulates cards held in memory: takes an order, checks what its kind allows and reads or writes
 * the card's bytes, and also builds ready-made cards to put in a reader. Order splits the header
 * and hands it to Plain, Coded or FileCard, which check class, selection and codes before they
 * reach Load or Store. An engaged result means the card answered, with the outcome in sw, while an
 * empty optional means it stayed silent. Selections and presented codes last until Reset. The
 * builders start from BlankCard and add codes, a record or a defect.
 */
#include "SimCard.h"

#include <cstdio>

namespace readersim {

namespace {
constexpr std::uint16_t kOk = 0x9000;
constexpr std::uint16_t kWrongLength = 0x6700;
constexpr std::uint16_t kCodeWrong = 0x6300;
constexpr std::uint16_t kNotAllowed = 0x6982;
constexpr std::uint16_t kNotFound = 0x6A82;
constexpr std::uint16_t kNoSuchOrder = 0x6D00;
constexpr std::uint16_t kNoSuchClass = 0x6E00;

void PutInt(Bytes& out, std::int32_t value) {
    // Least significant byte first, so 0x01020304 is stored as 04 03 02 01. The cast to unsigned
    // makes negative values plain bit patterns: -1 gives four FF bytes.
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

void PutText(Bytes& out, const std::string& text, std::size_t width) {
    // The field always takes width bytes: longer text is cut and shorter text is padded with
    // zeros. "FOREIGN" in a field of 12 gets five zero bytes.
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}
}  // namespace

Bytes CardCodes::FileCode() const {
    Bytes code;
    // The two access bytes, high byte first, are repeated four times to fill eight bytes, so
    // 0x5A17 gives 5A 17 5A 17 5A 17 5A 17.
    for (int i = 0; i < 4; ++i) {
        code.push_back(static_cast<std::uint8_t>(access >> 8));
        code.push_back(static_cast<std::uint8_t>(access));
    }
    return code;
}

Bytes CardRecordValues::Encode() const {
    // The order and widths fix the layout: type at 0, id at 4, party at 16, the three levels at
    // 20, 24 and 28, pin at 32 and the last byte at 36, 37 bytes in all. Changing a width moves
    // everything after it.
    Bytes out;
    PutInt(out, type);
    PutText(out, id, 12);
    PutInt(out, party);
    PutInt(out, level1);
    PutInt(out, level2);
    PutInt(out, level3);
    PutText(out, pin, 4);
    out.push_back(byAccLevel);
    return out;
}

void SimCard::Reset() {
    // Only the session state goes: memory, the stored codes and the count of writes in m_writes
    // survive, so a card that has gone silent for writes stays so after a reset.
    m_shortCodeGiven = m_longCodeGiven = m_fileCodeGiven = false;
    m_selected = 0;
}

std::size_t SimCard::RecordAddress() const {
    // On a coded card the bytes at 0x20 and 0x21 are the short code that Coded compares with, so
    // the record starts beyond them.
    return kind == CardKind::MemoryCoded ? 0x30 : 0;
}

std::optional<Bytes> SimCard::Load(std::size_t address, std::size_t length, std::uint16_t& sw) const {
    // Address comes from two bytes and length from one, so the sum cannot overflow. The end of the
    // range may touch the end of memory but not pass it.
    if (address + length > memory.size()) {
        sw = kNotFound;
        return Bytes{};
    }
    // A card can be set to return too little while sw still reports success: 16 bytes asked for
    // with readsShortBy 4 give 12. The test keeps the subtraction from wrapping below zero.
    const std::size_t given = length > readsShortBy ? length - readsShortBy : 0;
    return Bytes(memory.begin() + static_cast<long>(address), memory.begin() + static_cast<long>(address + given));
}

std::optional<Bytes> SimCard::Store(std::size_t address, std::size_t length, const Bytes& data, std::uint16_t& sw) {
    // Silence is decided before any other check, so even a malformed write then goes unanswered. A
    // negative limit turns this off, and 0 silences the card from the first write.
    if (writesBeforeSilence >= 0 && m_writes >= writesBeforeSilence)
        return std::nullopt;
    if (data.size() < length) {
        sw = kWrongLength;
        return Bytes{};
    }
    if (address + length > memory.size()) {
        sw = kNotFound;
        return Bytes{};
    }
    // Only writes that pass every check count towards the limit. Data beyond length is ignored.
    ++m_writes;
    for (std::size_t i = 0; i < length; ++i)
        memory[address + i] = data[i];
    return Bytes{};
}

std::optional<Bytes> SimCard::Order(const Bytes& header, const Bytes& data, std::uint16_t& sw) {
    sw = kOk;
    // This comes before the kind is looked at, so such a card answers every order with the same
    // status and changes nothing.
    if (refuseOrders) {
        sw = static_cast<std::uint16_t>(refuseOrders->first << 8 | refuseOrders->second);
        return Bytes{};
    }
    // The header must hold at least five bytes, which the callers in ReaderModel make sure of.
    // Address bytes 01 20 mean 0x0120.
    const std::uint8_t cla = header[0], ins = header[1];
    const std::size_t address = static_cast<std::size_t>(header[2]) << 8 | header[3];
    const std::size_t length = header[4];
    switch (kind) {
    case CardKind::Generic: return Plain(cla, ins, address, length, data, sw, true);
    case CardKind::MemoryCoded: return Coded(cla, ins, address, length, data, sw);
    case CardKind::FileSystem: return FileCard(cla, ins, address, length, data, sw);
    case CardKind::MemoryPlain: return Plain(cla, ins, address, length, data, sw, false);
    case CardKind::Track: break;
    }
    // A track card has no chip to carry out orders, so each one ends as an unknown class.
    sw = kNoSuchClass;
    return Bytes{};
}

std::optional<Bytes> SimCard::Plain(std::uint8_t cla, std::uint8_t ins, std::size_t address, std::size_t length,
                                    const Bytes& data, std::uint16_t& sw, bool anyClass) {
    // anyClass is the generic card's leniency: it takes whatever class it is given and accepts D6
    // as well as D0 for writing. A plain memory card wants class DA and knows only B0 and D0.
    if (!anyClass && cla != 0xDA) {
        sw = kNoSuchClass;
        return Bytes{};
    }
    if (ins == 0xB0)
        return Load(address, length, sw);
    if (ins == 0xD0 || (anyClass && ins == 0xD6))
        return Store(address, length, data, sw);
    sw = kNoSuchOrder;
    return Bytes{};
}

std::optional<Bytes> SimCard::Coded(std::uint8_t cla, std::uint8_t ins, std::size_t address, std::size_t length,
                                    const Bytes& data, std::uint16_t& sw) {
    if (cla != 0xFA) {
        sw = kNoSuchClass;
        return Bytes{};
    }
    auto refuse = [&sw](std::uint16_t why) {
        // An engaged but empty result is returned so that the reader passes on the status instead
        // of treating the card as silent.
        sw = why;
        return std::optional<Bytes>(Bytes{});
    };
    switch (ins) {
    case 0x20:  // verify the short code
        if (data.size() < 2)
            return refuse(kWrongLength);
        // The short code is read from card memory, so a write to these two addresses changes the
        // code for the next check. A wrong attempt also withdraws an earlier correct one.
        m_shortCodeGiven = data[0] == memory[0x20] && data[1] == memory[0x21];
        return m_shortCodeGiven ? Bytes{} : refuse(kCodeWrong);
    case 0x10:  // verify the long code
        if (data.size() < 8)
            return refuse(kWrongLength);
        m_longCodeGiven = Bytes(data.begin(), data.begin() + 8) == longCode;
        return m_longCodeGiven ? Bytes{} : refuse(kCodeWrong);
    case 0x50:  // set the long code
        // The current long code must be presented before it can be replaced. m_longCodeGiven stays
        // set afterwards, so writing can go on without presenting the new one.
        if (!m_longCodeGiven)
            return refuse(kNotAllowed);
        if (data.size() < 8)
            return refuse(kWrongLength);
        longCode.assign(data.begin(), data.begin() + 8);
        return Bytes{};
    case 0x0E:  // erase one 8-byte block
        if (!m_longCodeGiven)
            return refuse(kNotAllowed);
        // The address must be the start of a block: 0x28 is accepted and 0x2C is refused. Erasing
        // needs the long code only, while D0 below needs both codes.
        if (address % 8 != 0 || address + 8 > memory.size())
            return refuse(kNotFound);
        std::fill(memory.begin() + static_cast<long>(address), memory.begin() + static_cast<long>(address + 8), 0);
        return Bytes{};
    case 0xB0:
        if (!m_shortCodeGiven)
            return refuse(kNotAllowed);
        return Load(address, length, sw);
    case 0xD0:
        if (!m_shortCodeGiven || !m_longCodeGiven)
            return refuse(kNotAllowed);
        return Store(address, length, data, sw);
    default: return refuse(kNoSuchOrder);
    }
}

std::optional<Bytes> SimCard::FileCard(std::uint8_t cla, std::uint8_t ins, std::size_t address, std::size_t length,
                                       const Bytes& data, std::uint16_t& sw) {
    auto refuse = [&sw](std::uint16_t why) {
        sw = why;
        return std::optional<Bytes>(Bytes{});
    };
    if (cla == 0x90 && ins == 0x1A) {  // change the code: 00 08 old 08 new
        if (m_selected != 2)
            return refuse(kNotAllowed);
        // The layout takes 1 + 1 + 8 + 1 + 8 = 19 bytes, and both length bytes must say 8. The
        // size is tested first so that the indexes below are in range.
        if (data.size() < 19 || data[1] != 8 || data[10] != 8)
            return refuse(kWrongLength);
        if (Bytes(data.begin() + 2, data.begin() + 10) != fileCode)
            return refuse(kCodeWrong);
        fileCode.assign(data.begin() + 11, data.begin() + 19);
        // A successful change counts as presenting the code, so reads and writes work at once. A
        // wrong old code leaves both the stored code and the access state as they were.
        m_fileCodeGiven = true;
        return Bytes{};
    }
    if (cla != 0x00)
        return refuse(kNoSuchClass);
    switch (ins) {
    case 0xA4:
        if (data.size() >= 2 && data[0] == 0x3D && data[1] == 0x00) {
            m_selected = 1;
            return Bytes{};
        }
        // Selection goes in two steps: 3D 40 is found only after 3D 00 has been selected, and the
        // code, read and write orders need step 2. A failed selection leaves the current one in
        // place.
        if (data.size() >= 2 && data[0] == 0x3D && data[1] == 0x40 && m_selected >= 1) {
            m_selected = 2;
            return Bytes{};
        }
        return refuse(kNotFound);
    case 0x20:
        if (m_selected != 2)
            return refuse(kNotAllowed);
        if (data.size() < 8)
            return refuse(kWrongLength);
        // The result is stored whether it matches or not, so a wrong code locks a file that was
        // open before.
        m_fileCodeGiven = Bytes(data.begin(), data.begin() + 8) == fileCode;
        return m_fileCodeGiven ? Bytes{} : refuse(kCodeWrong);
    case 0xB0:
        if (m_selected != 2 || !m_fileCodeGiven)
            return refuse(kNotAllowed);
        return Load(address, length, sw);
    case 0xD6:
        if (m_selected != 2 || !m_fileCodeGiven)
            return refuse(kNotAllowed);
        return Store(address, length, data, sw);
    default: return refuse(kNoSuchOrder);
    }
}

SimCard GenericCard() {
    return SimCard();
}

// Codes matter here just for the file card, which starts with the transport code. A generic card
// keeps the SimCard defaults, and a track card has neither an answer to reset nor memory.
SimCard BlankCard(CardKind kind, const CardCodes& codes) {
    SimCard card;
    card.kind = kind;
    switch (kind) {
    case CardKind::MemoryCoded:
        card.answerToReset = {0x3B, 'f', 0x00, 0x80};
        card.memory = Bytes(0x200, 0);
        card.longCode = Bytes(8, 0);
        break;
    case CardKind::FileSystem:
        card.answerToReset = {0x3B, '%', 0x00, 0x41};
        card.memory = Bytes(0x200, 0xFF);  // a new card's file holds no record yet
        card.fileCode = codes.transport;
        break;
    case CardKind::MemoryPlain:
        card.answerToReset = {0x3B, 0x01, 0x10};
        card.memory = Bytes(0x100, 0);
        break;
    case CardKind::Track:
        card.answerToReset = {};
        card.memory = {};
        break;
    case CardKind::Generic: break;
    }
    return card;
}

SimCard HalfPreparedCard(const CardCodes& codes) {
    SimCard card = BlankCard(CardKind::MemoryCoded, codes);
    // Only the long code has been changed: the short code bytes and the record area are still as
    // on a blank card.
    card.longCode = codes.write;
    return card;
}

SimCard WrittenCard(CardKind kind, const CardRecordValues& record, const CardCodes& codes) {
    // A track card carries the record as text and uses no codes, so it leaves before any memory is
    // touched.
    if (kind == CardKind::Track)
        return TrackCard(TrackText(record));
    SimCard card = BlankCard(kind, codes);
    if (kind == CardKind::MemoryCoded) {
        // High byte first, matching the order in which Coded compares the two bytes.
        card.memory[0x20] = static_cast<std::uint8_t>(codes.access >> 8);
        card.memory[0x21] = static_cast<std::uint8_t>(codes.access);
        card.longCode = codes.write;
    } else if (kind == CardKind::FileSystem) {
        card.fileCode = codes.FileCode();
        // The blank file is full of FF bytes; clearing it first leaves zeros after the record.
        std::fill(card.memory.begin(), card.memory.end(), 0);
    }
    const Bytes bytes = record.Encode();
    // On a coded card the 37 bytes fill 0x30 to 0x54, clear of the short code.
    std::copy(bytes.begin(), bytes.end(), card.memory.begin() + static_cast<long>(card.RecordAddress()));
    return card;
}

SimCard ForeignCard(CardKind kind) {
    CardCodes theirs;
    theirs.access = 0x5A17;
    theirs.write = {1, 2, 3, 4, 5, 6, 7, 8};
    theirs.transport = {8, 7, 6, 5, 4, 3, 2, 1};
    CardRecordValues record;
    // Apart from the id the record keeps its default values; what sets this card apart is mainly
    // the codes, which differ from those a program expects to present.
    record.id = "FOREIGN";
    return WrittenCard(kind, record, theirs);
}

SimCard TrackCard(const std::string& text) {
    SimCard card = BlankCard(CardKind::Track);
    card.track = text;
    return card;
}

std::string TrackText(const CardRecordValues& r) {
    // Negative numbers are written as 0, so no minus sign gets into the text.
    auto number = [](std::int32_t value) { return std::to_string(value < 0 ? 0 : value); };
    // Fields are parted by '^', and type 4 gives 'A' while any other gives 'V'. Type 4, id "0042",
    // levels 1, 2, 3 and party 7 without a pin give "M0^A^0042^1^2^3^7?".
    std::string text = "M0^" + std::string(r.type == 4 ? "A" : "V") + "^" + r.id + "^" + number(r.level1) + "^" +
                       number(r.level2) + "^" + number(r.level3) + "^" + number(r.party);
    if (!r.pin.empty())
        text += "^" + r.pin + "^" + std::string(r.byAccLevel ? 1 : 0, static_cast<char>(r.byAccLevel));
    return text + "?";
}

SimCard DamagedCard(Damage damage) {
    switch (damage) {
    case Damage::UnknownAnswer: {
        SimCard card = BlankCard(CardKind::MemoryCoded);
        card.answerToReset = {0x3B, 'Q', 0x00};
        // Power-on still works and returns the odd answer to reset, but each order after it is
        // answered with 6F 00.
        card.refuseOrders = std::make_pair(std::uint8_t{0x6F}, std::uint8_t{0x00});
        return card;
    }
    case Damage::SilentMidWrite: {
        SimCard card = BlankCard(CardKind::MemoryPlain);
        // Reads still work; the first write gets no answer and stores nothing.
        card.writesBeforeSilence = 0;
        return card;
    }
    // The text stops after the third field, where TrackText writes at least seven.
    case Damage::BadTrackText: return TrackCard("M0^V^0042?");
    }
    return SimCard();
}

std::string HexDump(const Bytes& memory) {
    std::string out;
    char line[96];
    for (std::size_t at = 0; at < memory.size(); at += 16) {
        // A row needs 5 characters for the offset and 3 for each of 16 bytes, 53 in all, so it
        // fits in line with its terminator. used tracks where the next piece goes.
        int used = std::snprintf(line, sizeof line, "%04zX ", at);
        std::string text;
        for (std::size_t i = at; i < at + 16; ++i) {
            if (i < memory.size()) {
                used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), " %02X", memory[i]);
                text.push_back(memory[i] >= 0x20 && memory[i] < 0x7F ? static_cast<char>(memory[i]) : '.');
            } else {
                // Three blanks stand in for each absent byte, so the text column of a short last
                // row lines up. With 18 bytes the second row shows two and pads fourteen.
                used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), "   ");
            }
        }
        out += line;
        out += "  " + text + "\n";
    }
    return out;
}

}  // namespace readersim
