#pragma once
// Multiply-then-divide with a 64-bit intermediate, as the windowing layer
// offers it for converting between units (twips, pixels, hundredths of a
// millimetre) and for scaling by a fixed-point factor.

#include <cstdint>

// number * numerator / denominator, rounded half away from zero. Returns -1
// when the denominator is 0 or the result does not fit into 32 bits, the
// platform's own answer for both, so callers guard against it.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);
