/*
 * Reads write-in rows through a recordset of seven columns, optionally narrowed to a boundary and
 * an issue before it is opened.
 */
#include "election/WriteInSet.h"

#include "election/RecordsetFilters.h"

CWriteInSet::CWriteInSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Matches the seven exchanges in DoFieldExchange, so a column added there needs this count
    // raised too.
    m_nFields = 7;
    m_nParams = 0;
}

std::string CWriteInSet::GetDefaultSQL() {
    return "[WriteIn]";
}

void CWriteInSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[ElectionID]", m_ElectionID);
    fx.Long("[IssueID]", m_IssueID);
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Text("[WriteInText]", m_WriteInText);
}

void CWriteInSet::OpenForBoundary(std::int32_t issue, std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    CLevelCondition levels = LevelCondition(level1, level2, level3);
    AppendFilter(levels.text, levels.values);
    // An issue of -1 leaves the issue unfiltered.
    if (issue != -1)
        AndJoinFilter(" IssueID = ?", {IdValue(issue)});
    Open();
}
