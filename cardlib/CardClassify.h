#pragma once
// The kind of the card in the reader, told from its answer to reset.

#include <cstdint>

enum : std::int32_t {
    CARD_KIND_UNKNOWN = 0,       // the record functions answer -389
    CARD_KIND_MEMORY_CODED = 2,  // memory card with short and long codes
    CARD_KIND_TRACK = 3,         // track card on the escape reader
    CARD_KIND_FILE = 4,          // file-system card with a file code
    CARD_KIND_MEMORY_PLAIN = 5,  // memory card without codes
    CARD_KIND_NONE = 6,          // test mode: no reader, no card
};

// The kind from PowerOnCard's answer for the given reader type: hex-text
// readers look at answer byte 4 ('%' kind 4, 'f' kind 2), binary readers at
// byte 2 (01 kind 5, '%' kind 4, 'f' kind 2); both are the second byte of
// the card's answer to reset. The escape reader's cards are kind 3, test
// mode's kind 6. Anything else is kind 0.
std::int32_t ClassifyCard(const std::uint8_t* answer, std::int32_t readerType);
