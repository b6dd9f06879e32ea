/*
 * Decodes a simulated card's record at fixed offsets from its record address, and pads an id to
 * the field's width so that the two can be compared.
 */
#include "CardImage.h"

namespace day {

namespace {

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not shift
// into a sign bit; bytes 2C 01 00 00 give 300.
std::int32_t Int32At(const readersim::Bytes& memory, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(memory.at(at)) | std::uint32_t(memory.at(at + 1)) << 8 |
                                     std::uint32_t(memory.at(at + 2)) << 16 | std::uint32_t(memory.at(at + 3)) << 24);
}

std::string BytesAt(const readersim::Bytes& memory, std::size_t at, std::size_t count) {
    return std::string(memory.begin() + static_cast<long>(at), memory.begin() + static_cast<long>(at + count));
}

}  // namespace

CardImage CardImage::Of(const readersim::SimCard& card) {
    const std::size_t at = card.RecordAddress();
    CardImage image;
    image.type = Int32At(card.memory, at);
    image.id = BytesAt(card.memory, at + 4, 12);
    image.party = Int32At(card.memory, at + 16);
    image.level1 = Int32At(card.memory, at + 20);
    image.level2 = Int32At(card.memory, at + 24);
    image.level3 = Int32At(card.memory, at + 28);
    image.pin = BytesAt(card.memory, at + 32, 4);
    image.byAccLevel = card.memory.at(at + 36);
    return image;
}

// A longer id is cut to 12 characters; "1001" becomes its four digits and eight zero bytes.
std::string CardImage::IdField(const std::string& id) {
    std::string field = id.substr(0, 12);
    field.resize(12, '\0');
    return field;
}

}  // namespace day
