#pragma once
// Runs a test as the given program and restores the previous variant after.

#include "election/util/ProgramVariant.h"

class ProgramVariantScope {
public:
    explicit ProgramVariantScope(ProgramVariant variant) : m_previous(GetProgramVariant()) {
        SetProgramVariant(variant);
    }
    ~ProgramVariantScope() { SetProgramVariant(m_previous); }
    ProgramVariantScope(const ProgramVariantScope&) = delete;
    ProgramVariantScope& operator=(const ProgramVariantScope&) = delete;

private:
    ProgramVariant m_previous;
};
