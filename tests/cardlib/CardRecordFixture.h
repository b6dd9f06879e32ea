/*
 * Lets a test send plain values through the record exports and check them two ways: by reading
 * them back through the exports, or against the bytes in the simulated card. A reader must be
 * attached and a card inserted first, because the wrappers work on the caller's slot and the
 * memory helpers go through the fixture's reader. The wrappers hand on the export's result without
 * asserting it, so refusals can be tested as well.
 */
#pragma once
// Reading and writing card records through the exports, against cards in the
// reader simulator whose memory the tests look at directly.

#include <cstring>
#include <string>

#include "CardReaderFixture.h"
#include "SimCard.h"

// The out-values of one GetCardInfo, preset to a pattern no card holds so
// that a value left unwritten shows.
struct CardRead {
    std::int32_t result = 0x7777;
    std::int32_t type = 0x5555, party = 0x5555, level1 = 0x5555, level2 = 0x5555, level3 = 0x5555;
    std::int32_t reserved = 0x5555;
    char id[12];
    char pin[4];
    std::uint8_t byAccLevel = 0x55;
    CardRead() {
        std::memset(id, 'x', sizeof id);
        std::memset(pin, 'x', sizeof pin);
    }
    // The explicit size matters: an ID may fill all 12 characters with no terminator, and zero
    // bytes inside it must survive the comparison.
    std::string Id() const { return std::string(id, sizeof id); }
    std::string Pin() const { return std::string(pin, sizeof pin); }
    bool Untouched() const {
        return type == 0x5555 && party == 0x5555 && level1 == 0x5555 && byAccLevel == 0x55 && Id() == std::string(12, 'x') &&
               Pin() == "xxxx";
    }
};

inline CardRead ReadCard(std::int32_t* slot, std::int32_t code = 0x2E91, void* parent = nullptr) {
    CardRead r;
    r.result = GetCardInfo(slot, code, &r.type, r.pin, &r.byAccLevel, r.id, &r.reserved, &r.party, &r.level1,
                           &r.level2, &r.level3, parent);
    return r;
}

// Text shorter than its field is padded with zero bytes and longer text is cut to fit: "V1" goes
// out as two characters and ten zeros.
inline std::int32_t WriteCard(std::int32_t* slot, const readersim::CardRecordValues& v, std::int32_t code = 0x2E91) {
    char id[12] = {}, pin[4] = {};
    std::memcpy(id, v.id.data(), std::min(v.id.size(), sizeof id));
    std::memcpy(pin, v.pin.data(), std::min(v.pin.size(), sizeof pin));
    return SetCardInfo(slot, code, v.type, pin, v.byAccLevel, id, 77, v.party, v.level1, v.level2, v.level3);
}

// A registration block as the caller passes it: eight fixed-width fields.
struct RegFields {
    char last[32] = {}, first[32] = {}, middle[1] = {}, year[4] = {}, street[64] = {}, city[32] = {}, state[2] = {},
         zip[5] = {};
    static RegFields Sample() {
        RegFields f;
        std::memcpy(f.last, "Okonkwo-Lindqvist", 17);
        std::memcpy(f.first, "Marguerite", 10);
        f.middle[0] = 'T';
        std::memcpy(f.year, "1961", 4);
        std::memset(f.street, 'S', sizeof f.street);  // a full-width field, no terminator
        std::memcpy(f.city, "Port Ellery", 11);
        std::memcpy(f.state, "OR", 2);
        std::memcpy(f.zip, "97001", 5);
        return f;
    }
    // Comparing the whole object works because it holds only char arrays, so there is no padding.
    // Bytes after a terminator count too.
    bool operator==(const RegFields& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    // The three card blocks: names, details, street.
    readersim::Bytes Names() const { return Join({{last, 32}, {first, 32}}); }
    // The card order skips street, which has its own block: 1 + 4 + 32 + 2 + 5 = 44 bytes.
    readersim::Bytes Details() const { return Join({{middle, 1}, {year, 4}, {city, 32}, {state, 2}, {zip, 5}}); }
    readersim::Bytes Street() const { return Join({{street, 64}}); }

private:
    static readersim::Bytes Join(std::initializer_list<std::pair<const char*, std::size_t>> parts) {
        readersim::Bytes out;
        for (const auto& [text, size] : parts)
            out.insert(out.end(), text, text + size);
        return out;
    }
};

inline std::int32_t WriteReg(std::int32_t* slot, const RegFields& f, std::int32_t code = 0x2E91) {
    return SetRegInfo(slot, code, f.last, f.first, f.middle, f.year, f.street, f.city, f.state, f.zip);
}

// Fills the caller's own fields, so a test can see whether a failed read changed them.
inline std::int32_t ReadReg(std::int32_t* slot, RegFields& f, std::int32_t code = 0x2E91, void* parent = nullptr) {
    return GetRegInfo(slot, code, f.last, f.first, f.middle, f.year, f.street, f.city, f.state, f.zip, parent);
}

class CardRecordTest : public CardReaderTest {
protected:
    // Returns a copy, so a snapshot taken before an operation can be compared with the card
    // afterwards.
    readersim::SimCard CardInReader() {
        return reader->With([](readersim::ReaderModel& m) { return m.card; });
    }
    readersim::Bytes Memory(std::size_t address, std::size_t length) {
        // Both iterators must come from this one copy. The range must lie inside the memory:
        // address 0x30 with length 37 covers 0x30 to 0x54.
        const auto memory = CardInReader().memory;
        return readersim::Bytes(memory.begin() + static_cast<long>(address),
                                memory.begin() + static_cast<long>(address + length));
    }
};
