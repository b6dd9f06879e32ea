#pragma once
// The card record as it lies in a card's memory (the 37 bytes the card
// library writes: Type, ID[12], Party, Level1, Level2, Level3, PIN[4],
// ByAccLevel, the numbers little-endian), read straight from the simulated
// card, so that what a program wrote is seen byte for byte.

#include <cstdint>
#include <string>

#include "SimCard.h"

namespace day {

struct CardImage {
    std::int32_t type = 0;
    std::string id;  // all 12 bytes
    std::int32_t party = 0, level1 = 0, level2 = 0, level3 = 0;
    std::string pin;  // all 4 bytes
    std::uint8_t byAccLevel = 0;

    static CardImage Of(const readersim::SimCard& card);
    // The ID field as a program that writes `id` must leave it: the text,
    // then zero bytes.
    static std::string IdField(const std::string& id);
};

}  // namespace day
