/*
 * Replaces the [Issue Boundaries] table by a view that joins ballot issues to ballot boundaries.
 */
#include "election/IssueBoundariesQuery.h"

#include "platform/DaoDatabase.h"

void DefineIssueBoundariesQuery(CDaoDatabase& database) {
    // The table has to go first, because the view takes over its name.
    database.Execute("DROP TABLE [Issue Boundaries]");
    // A ballot with 2 issues and 3 boundaries yields 6 rows.
    database.Execute(
        "CREATE VIEW [Issue Boundaries] AS "
        "SELECT bi.[IssueID] AS [IssueId], bb.[Level1ID] AS [Level1ID], bb.[Level2ID] AS [Level2ID], "
        "bb.[Level3ID] AS [Level3ID], bi.[Sequence] AS [Sequence] "
        "FROM [Ballot Issues] bi JOIN [Ballot Boundaries] bb ON bb.[BallotID] = bi.[BallotID]");
}
