// Waiting for a card to come (PLIsCardInserted) and for the card path to
// clear after an eject (PLIsCardClear).

#include <chrono>

#include "cardlib/Passlet.h"
#include "cardlib/ReaderLine.h"
#include "cardlib/ReaderState.h"

namespace {
constexpr int kClearPolls = 500;
constexpr unsigned kClearPollPause = 250;       // milliseconds
constexpr unsigned kClearWaitBound = 125'000;   // milliseconds: 500 polls at 250

bool PathClear(std::uint8_t flags) {
    return (flags & 7) == 7 || (flags & 8) != 0;
}
}  // namespace

PASSLET_API std::int32_t PLIsCardInserted(std::int32_t* slot) {
    return LoadCard(slot, 1);
}

PASSLET_API std::int32_t PLIsCardClear(std::int32_t* slot) {
    if (passlet::ReaderType() == READER_NONE)
        return 0;
    // The wait ends after its bound however slowly the reader answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(passlet::Scaled(kClearWaitBound));
    for (int poll = 0; poll < kClearPolls; ++poll) {
        std::uint8_t flags = 0;  // a query that writes no flags finds no clear path
        const std::int32_t result = MotorSwitchStatus(slot, &flags);
        // A reader without switches cannot say: its path counts as clear.
        if (result == PASSLET_NOT_SUPPORTED || PathClear(flags))
            return 0;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        ReaderPause(kClearPollPause);
    }
    RetainCard(slot);
    return 0;
}
