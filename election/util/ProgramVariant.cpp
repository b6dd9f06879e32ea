/*
 * Holds the process-wide variant in one atomic, so threads may read and set it without a lock.
 */
#include "election/util/ProgramVariant.h"

#include <atomic>

namespace {
std::atomic<ProgramVariant> g_variant{ProgramVariant::Terminal};
}

ProgramVariant GetProgramVariant() {
    return g_variant.load(std::memory_order_relaxed);
}

void SetProgramVariant(ProgramVariant variant) {
    g_variant.store(variant, std::memory_order_relaxed);
}
