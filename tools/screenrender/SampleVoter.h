#pragma once
// Where a sample election's first voter votes: the first ballot boundary's
// precinct, its district and the party the boundary names.

#include <cstdint>

#include "Election.h"

namespace screenrender {

struct VoterPlace {
    std::int32_t ballot = 0;
    std::int32_t level1 = -1;
    std::int32_t level2 = -1;
    std::int32_t party = -1;  // -1 when the boundary names none (the voter may pick one)
};

// Throws std::runtime_error for a sample without a ballot boundary.
VoterPlace FirstVoterPlace(const electiongen::Election& election);

}  // namespace screenrender
