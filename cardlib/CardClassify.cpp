/*
 * Turns the reader type and one byte of the card's answer into the card kind by which the record
 * functions choose their orders; it keeps no state.
 */
#include "cardlib/CardClassify.h"

#include "cardlib/Passlet.h"

// The answer must hold at least 5 bytes for the hex readers and 3 for the binary ones; other types
// never look at it.
std::int32_t ClassifyCard(const std::uint8_t* answer, std::int32_t readerType) {
    switch (readerType) {
    case READER_HEX_PLAIN:
    case READER_HEX_MOTOR:
    case READER_HEX_ID_0700:
        return answer[4] == '%' ? CARD_KIND_FILE : answer[4] == 'f' ? CARD_KIND_MEMORY_CODED : CARD_KIND_UNKNOWN;
    case READER_BINARY_PLAIN:
    case READER_BINARY_MOTOR:
        return answer[2] == 0x01  ? CARD_KIND_MEMORY_PLAIN
               : answer[2] == '%' ? CARD_KIND_FILE
               : answer[2] == 'f' ? CARD_KIND_MEMORY_CODED
                                  : CARD_KIND_UNKNOWN;
    case READER_ESCAPE_TRACK: return CARD_KIND_TRACK;
    case READER_NONE: return CARD_KIND_NONE;
    default: return CARD_KIND_UNKNOWN;
    }
}
