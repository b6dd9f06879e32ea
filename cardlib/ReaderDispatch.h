#pragma once
// Reader functions the library uses internally, with the same per-reader
// dispatch and result rules as the exports.

#include <cstddef>
#include <cstdint>

#include "cardlib/Passlet.h"

namespace passlet {

// Indicator 0 is the ready lamp (on while the port is open), 1 the busy lamp
// (on while a record function works on the card).
std::int32_t SetIndicator(std::int32_t* slot, int which, bool on);
// The escape reader's close request; 0 on every other reader.
std::int32_t ShutdownReader(std::int32_t* slot);
// IsoOrder that also tells how many data bytes came back from the card.
std::int32_t Order(std::int32_t* slot, IsoOrderRecord& order, std::size_t& received);

}  // namespace passlet
