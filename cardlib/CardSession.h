#pragma once
// The frame every record function shares: power the card on and tell its
// kind, switch the busy lamp, power off at the end; and the rule that no
// export lets an exception out (it is traced and becomes a status code).

#include <cstdint>
#include <exception>

#include "cardlib/CardKinds.h"
#include "cardlib/Passlet.h"

namespace passlet {

// Powers the card on into a 128-byte answer and tells its kind: 0 with kind
// set, or power-on's failure. A power-on refused with -389 means kind 5.
std::int32_t StartCard(std::int32_t* slot, std::int32_t& kind);

void BusyLamp(std::int32_t* slot, bool on);

// Busy lamp off, power off; power-off's status.
std::int32_t FinishCard(std::int32_t* slot);

// A card step failed: busy lamp off, power off, 231 (the last status keeps
// power-off's result).
std::int32_t FailCard(std::int32_t* slot);

// Traces the exception that ended an export.
void TraceExportFailure(const char* function, std::exception_ptr failure) noexcept;

// Runs body; an exception is traced, runs onFailure (which gives the result).
template <typename Body, typename OnFailure>
std::int32_t Guarded(const char* function, Body body, OnFailure onFailure) noexcept {
    try {
        return body();
    } catch (...) {
        TraceExportFailure(function, std::current_exception());
    }
    try {
        return onFailure();
    } catch (...) {
        return PASSLET_CARD_REFUSED;
    }
}

}  // namespace passlet
