/*
 * Builds filter text with ? markers and adds each value in the order of its marker, so the two
 * stay matched.
 */
#include "election/RecordsetFilters.h"

#include "election/util/ProgramVariant.h"

// Levels nest: once level2 is -1, level3 is not looked at, so (5, -1, 7) filters on Level1ID = 5
// alone.
CLevelCondition LevelCondition(std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    CLevelCondition condition;
    if (level1 == -1)
        return condition;
    condition.text = "Level1ID = ? ";
    condition.values.push_back(IdValue(level1));
    if (level2 == -1)
        return condition;
    condition.text += " AND Level2ID = ? ";
    condition.values.push_back(IdValue(level2));
    if (level3 == -1)
        return condition;
    condition.text += " AND Level3ID = ? ";
    condition.values.push_back(IdValue(level3));
    return condition;
}

void OpenForBallotAndLanguage(CDaoRecordset& set, std::int32_t ballot, std::int32_t language) {
    set.AppendFilter("BallotID = ? AND LanguageID = ?", {IdValue(ballot), IdValue(language)});
    set.Open();
}

std::size_t BinaryBufferSize() {
    return GetProgramVariant() == ProgramVariant::CheckIn ? 1048576 : 131072;
}
