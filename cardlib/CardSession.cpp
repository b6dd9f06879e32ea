/*
 * Brackets the work on a card: StartCard powers it on and settles its kind, then FinishCard or
 * FailCard ends the exchange. Both closings share the same steps and differ only in the status
 * returned.
 */
#include "cardlib/CardSession.h"

#include "cardlib/ReaderDispatch.h"
#include "cardlib/ReaderState.h"
#include "election/util/FileTrace.h"
#include "platform/Exception.h"

namespace passlet {

std::int32_t StartCard(std::int32_t* slot, std::int32_t& kind) {
    std::uint8_t answer[128] = {};
    const std::int32_t result = PowerOnCard(slot, answer);
    // Not an error here: there is no answer to classify, so the kind is set directly.
    if (result == PASSLET_NO_USABLE_CARD) {
        kind = CARD_KIND_MEMORY_PLAIN;
        return 0;
    }
    if (result != 0)
        return result;
    kind = ClassifyCard(answer, ReaderType());
    return 0;
}

// Indicator 1; opening and closing the port switch indicator 0. The lamp's status is dropped, so a
// reader without lamps does not fail the card work.
void BusyLamp(std::int32_t* slot, bool on) {
    SetIndicator(slot, 1, on);
}

std::int32_t FinishCard(std::int32_t* slot) {
    BusyLamp(slot, false);
    return PowerOffCard(slot);
}

std::int32_t FailCard(std::int32_t* slot) {
    FinishCard(slot);
    return PASSLET_CARD_REFUSED;
}

void TraceExportFailure(const char* function, std::exception_ptr failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const CException& e) {
        TraceNoThrow("Passlet: %s failed: %s\n", function, e.GetMessage().c_str());
    } catch (const std::exception& e) {
        TraceNoThrow("Passlet: %s failed: %s\n", function, e.what());
    } catch (...) {
        TraceNoThrow("Passlet: %s failed\n", function);
    }
}

}  // namespace passlet
