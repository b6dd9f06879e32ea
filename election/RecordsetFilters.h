#pragma once
// Filter parts that several record sets build the same way. Values are never
// written into the filter text: each appears as a ? marker with its value
// beside it in the record set's filter values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

// "Level1ID = ? " [+ " AND Level2ID = ? " [+ " AND Level3ID = ? "]]: a level
// of -1 leaves its column and every lower level out, Level1 like the others.
struct CLevelCondition {
    std::string text;
    std::vector<CDaoValue> values;
};
CLevelCondition LevelCondition(std::int32_t level1, std::int32_t level2, std::int32_t level3);

// Filters set by ballot and language ("BallotID = ? AND LanguageID = ?") and opens.
void OpenForBallotAndLanguage(CDaoRecordset& set, std::int32_t ballot, std::int32_t language);

// What a Binary column preallocates in this program: 131072 bytes in the
// terminal, 1048576 in the check-in station.
std::size_t BinaryBufferSize();

// The value of an id for a filter.
inline CDaoValue IdValue(std::int32_t id) {
    return CDaoValue(std::int64_t{id});
}
