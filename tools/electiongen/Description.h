#pragma once
// Reads an election description (JSON, see tools/elections/README.md) into
// the tables of a download. Texts become Windows-1252 rich text, clips PCM
// WAV tones; a "generate" section adds districts, precincts, contests and
// ballots from a few numbers.

#include <nlohmann/json.hpp>
#include <string>

#include "Election.h"

namespace electiongen {

// Throws std::invalid_argument with the offending item on a description that
// cannot be made into a download.
Election ElectionFromJson(const nlohmann::json& description);

// Reads and interprets a description file.
Election LoadDescription(const std::string& path);

}  // namespace electiongen
