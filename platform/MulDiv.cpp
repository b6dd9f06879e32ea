/*
 * Scales a 32-bit integer by a fraction, working on magnitudes and restoring the sign last.
 */
#include "platform/MulDiv.h"

#include <limits>

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
    // Widened before negation, since the lowest int32_t has no positive counterpart in 32 bits.
    const uint64_t divisor = denominator < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(denominator))
                                             : static_cast<uint64_t>(denominator);
    // Half the divisor rounds: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    const int64_t result = static_cast<int64_t>(quotient);
    return static_cast<int32_t>(negative ? -result : result);
}
