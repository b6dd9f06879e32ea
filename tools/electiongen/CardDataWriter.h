#pragma once
// Writes an election's card data file, the host's export for the card
// programming tool: one record a line, tokens separated by blanks, strings in
// double quotes with \" \' \\ escaped.
//
//   0 "OrvelPassletData" 1 1
//   1 <election id> "<description>" "<date>"
//   2 <party id> <sequence> "<name>" "<party id as text>" "<code>"
//   3 <district id> <district sequence> "<district name>" "<boundary node name>"
//     <precinct id> <precinct sequence> "<precinct name>" "<precinct id as text>"
//
// A party without a code is keyed by its id (the fourth token). An election
// without parties gets one line for party 0, "Nonpartisan", so cards can be
// made for it. Precinct lines follow the boundary tree (district = Level1,
// precinct = Level2), in its order.

#include <string>

#include "Election.h"

namespace electiongen {

// The file's text. A string of more than 255 bytes throws std::invalid_argument.
std::string EncodeCardData(const Election& election);

// EncodeCardData to path. Throws std::runtime_error on failure.
void WriteCardDataFile(const std::string& path, const Election& election);

}  // namespace electiongen
