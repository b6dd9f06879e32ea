// Disabling a card after it voted (Type 0) and cancelling it after a
// cancelled ballot (Type 8), so that it cannot vote again.

#include "cardlib/CardSession.h"
#include "cardlib/Passlet.h"
#include "cardlib/ReaderState.h"

using namespace passlet;

namespace {

constexpr std::uint8_t kDisabledType = 0;
constexpr std::uint8_t kCancelledType = 8;

// Writes the Type of the card's record; each failing step returns its
// status at once, leaving the card powered for the caller's eject.
std::int32_t WriteType(std::int32_t* slot, unsigned short code, std::uint8_t type) {
    const CCardCodes codes = CCardCodes::FromSettings();
    std::int32_t kind = 0;
    const std::int32_t start = StartCard(slot, kind);
    if (start != 0)
        return start;
    CCardOrders card(slot, codes);
    const std::uint8_t typeBytes[4] = {type, 0, 0, 0};
    std::int32_t step = 0;
    switch (kind) {
    case CARD_KIND_MEMORY_CODED:
        // Erasing the record's first block zeroes the Type and the first
        // four ID bytes.
        step = card.VerifyShortCode(code);
        if (step == 0)
            step = card.VerifyLongCode(codes.write);
        if (step == 0)
            step = card.Erase(0x0030, 1);
        if (step == 0 && type != kDisabledType)
            step = card.Write(kind, 0x0030, typeBytes, 4);
        break;
    case CARD_KIND_FILE:
    case CARD_KIND_MEMORY_PLAIN:
        step = kind == CARD_KIND_FILE ? card.OpenFileCard(code) : card.BinSelectMemoryCard();
        if (step == 0)
            step = card.Write(kind, 0x0000, typeBytes, 4);
        break;
    case CARD_KIND_TRACK:
    case CARD_KIND_NONE:
        // A track card cannot be written, and test mode has no card.
        return Keep(0);
    default:
        return Keep(PASSLET_NO_USABLE_CARD);
    }
    if (step != 0)
        return step;
    return PowerOffCard(slot);
}

}  // namespace

PASSLET_API std::int32_t DisableCard(std::int32_t* slot, std::int32_t code) {
    return Guarded("DisableCard", [&] { return WriteType(slot, static_cast<unsigned short>(code), kDisabledType); },
                   [] { return PASSLET_CARD_REFUSED; });
}

PASSLET_API std::int32_t CancelCard(std::int32_t* slot, std::int32_t code) {
    return Guarded("CancelCard", [&] { return WriteType(slot, static_cast<unsigned short>(code), kCancelledType); },
                   [] { return PASSLET_CARD_REFUSED; });
}
