/*
 * Keeps the reader type, last status, time percentage and opened descriptors as process-wide
 * variables behind small accessors, without any locking.
 */
#include "cardlib/ReaderState.h"

#include <set>

#include "cardlib/Passlet.h"

namespace passlet {

namespace {
std::int32_t g_readerType = READER_NONE;
std::int32_t g_lastStatus = 0;
unsigned g_timePercent = 100;

std::set<int>& OpenedHandles() {
    static std::set<int> handles;
    return handles;
}
}  // namespace

std::int32_t ReaderType() { return g_readerType; }
void SetReaderType(std::int32_t type) { g_readerType = type; }

std::int32_t Keep(std::int32_t status) {
    g_lastStatus = status;
    return status;
}

std::int32_t LastStatus() { return g_lastStatus; }

int SlotHandle(const std::int32_t* slot) {
    if (!slot || OpenedHandles().count(*slot) == 0)
        return -1;
    return *slot;
}

void TrustHandle(int handle) { OpenedHandles().insert(handle); }
void ForgetHandle(int handle) { OpenedHandles().erase(handle); }

void SetTimePercent(unsigned percent) {
    g_timePercent = percent < 1 ? 1 : percent > 100 ? 100 : percent;
}

unsigned Scaled(unsigned milliseconds) {
    // Multiplying before dividing keeps the fraction: 150 ms at 50 percent gives 75. At 1 percent,
    // 50 ms would come to 0 and is raised to 1.
    const unsigned scaled = milliseconds * g_timePercent / 100;
    return scaled < 1 ? 1 : scaled;
}

}  // namespace passlet
