/*
 * Binds the [Issue] table to members and opens it whole, for one issue, or for the issues voted on
 * within a boundary.
 */
#include "election/IssueSet.h"

#include "election/RecordsetFilters.h"
#include "election/util/ProgramVariant.h"

CIssueSet::CIssueSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Has to match the exchanges below: 15 common columns, plus RaceBg and CandBg in the check-in
    // station.
    m_nFields = GetProgramVariant() == ProgramVariant::CheckIn ? 17 : 15;
    m_nParams = 0;
}

std::string CIssueSet::GetDefaultSQL() {
    return "[Issue]";
}

void CIssueSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[IssueID]", m_IssueID);
    fx.Byte("[IssueTypeID]", m_IssueTypeID);
    fx.Text("[Description]", m_Description);
    fx.Bool("[IsRotatable]", m_IsRotatable);
    fx.Byte("[ConsiderationGranularity]", m_ConsiderationGranularity);
    fx.Long("[MaxSelections]", m_MaxSelections);
    fx.Bool("[CanWriteIn]", m_CanWriteIn);
    fx.Long("[WriteInCandidate]", m_WriteInCandidate);
    fx.Long("[TicketID]", m_TicketID);
    fx.Long("[Sequence]", m_Sequence);
    fx.Byte("[NumMoveOn]", m_NumMoveOn);
    fx.Bool("[KeepWithNext]", m_KeepWithNext);
    fx.Bool("[RotateT2B]", m_RotateT2B);
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Text("[RegistrarID]", m_RegistrarID);
    if (GetProgramVariant() == ProgramVariant::CheckIn) {
        fx.Long("[RaceBg]", m_RaceBg);
        fx.Long("[CandBg]", m_CandBg);
    }
}

void CIssueSet::OpenForIssue(std::int32_t issue) {
    // -1 stands for no particular issue: no condition is added.
    if (issue != -1)
        AppendFilter("IssueID = ?", {IdValue(issue)});
    Open();
}

void CIssueSet::OpenForBoundary(std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    // Only level1 is tested here, so (-1, 5, 2) adds no condition either and the other two levels
    // are ignored.
    if (level1 != -1) {
        CLevelCondition levels = LevelCondition(level1, level2, level3);
        // [Issue] has no level columns, so the condition runs in a subquery; IN also returns an
        // issue once however many boundaries list it.
        AppendFilter("IssueID IN (SELECT DISTINCT IssueID FROM [Issue Boundaries] WHERE " + levels.text + ")",
                     levels.values);
    }
    Open();
}
