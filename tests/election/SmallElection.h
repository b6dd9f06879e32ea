/*
 * Fills an existing election schema with a small, fixed set of rows that tests can count on. The
 * SQL is held as a list and run from top to bottom on the caller's database, which must already
 * have the tables, since nothing here creates them. The numbers tie the rows together: issues 100,
 * 200 and 300 and level-2 boundaries 101, 102 and 201 recur from table to table, so changing one
 * in a single statement breaks the joins.
 */
#pragma once
// A small election written straight into an election database: two levels
// of boundaries, three ballots, two parties, three issues whose choices are
// stored out of order, two languages (one choice lacks its second-language
// text), counters and write-ins.

#include "platform/DaoDatabase.h"

namespace testsupport {

// Choice 2 of issue 100 (Bess) is the one with no text in language 2, and it has no party row
// either. The choices of issue 100 go in as 3, 1, 2 with matching sequence numbers, so code that
// relies on insertion order instead of Sequence gets them in the wrong order.
inline void InsertSmallElection(CDaoDatabase& db) {
    // Several inserts name no columns, so their values must follow the table's own column order
    // and count. The Issue Boundaries rows come from a join: ballot 1 has two issues on two
    // boundaries, ballot 2 two issues on one, and ballot 3 one issue on one, giving 4 + 2 + 1 = 7
    // rows. Issue 100 in boundary 101 appears twice, once through ballot 1 and once through ballot
    // 2.
    const char* statements[] = {
        "INSERT INTO [Election] ([ElectionID], [Description], [DefaultLanguageID], [OpenPrimary], [IsPrimary], "
        "[Status], [VoteCenterKey], [VoteCenterId], [VoteCenterLabel], [ElectionDate]) "
        "VALUES (77, 'General', 1, -1, -1, 1, 501, 12, 'Town Hall', '11/03/2026')",
        "INSERT INTO [Election Text] VALUES (77, 1, 'General Election', 'County', 'Precinct', 'Block')",
        "INSERT INTO [Languages] VALUES ('English', 1, 1033), ('Espanol', 2, 1034)",
        "INSERT INTO [Level1] ([Level1ID], [Name], [Sequence]) VALUES (10, 'North', 1), (20, 'South', 2)",
        "INSERT INTO [Level2] ([Level1ID], [Name], [Level2ID], [Sequence]) "
        "VALUES (10, 'P101', 101, 1), (10, 'P102', 102, 2), (20, 'P201', 201, 3)",
        "INSERT INTO [Level3] ([Level1ID], [Level2ID], [Level3ID], [Name]) "
        "VALUES (10, 101, 1001, 'B1'), (10, 101, 1002, 'B2'), (10, 102, 1003, 'B3')",
        "INSERT INTO [Affiliations] ([GPEntityID], [Description], [Sequence]) VALUES (5, 'Red', 2), (6, 'Blue', 1)",
        "INSERT INTO [Affiliation Text] ([GPEntityID], [Description], [LanguageID]) "
        "VALUES (5, 'Red', 1), (6, 'Blue', 1), (5, 'Rojo', 2), (6, 'Azul', 2)",
        "INSERT INTO [Ballot Boundaries] VALUES (1, 10, 101, -1, 5), (1, 10, 102, -1, 5), (2, 10, 101, -1, 6), "
        "(3, 20, 201, -1, 5)",
        // Ballot issues and choices deliberately out of their order.
        "INSERT INTO [Ballot Issues] VALUES (77, 1, 100, 1, 0), (77, 1, 300, 0, 0), (77, 2, 100, 1, 0), "
        "(77, 2, 200, 0, 0), (77, 3, 300, 0, 0)",
        "INSERT INTO [Issue] ([IssueID], [Description], [MaxSelections], [Sequence]) "
        "VALUES (100, 'Mayor', 1, 1), (200, 'Question', 1, 2), (300, 'Governor', 1, 3)",
        "INSERT INTO [Issue Text] ([IssueID], [LanguageID], [Body]) VALUES (100, 1, 'Mayor'), (100, 2, 'Alcalde'), "
        "(200, 1, 'Question'), (200, 2, 'Pregunta'), (300, 1, 'Governor'), (300, 2, 'Gobernador')",
        "INSERT INTO [Consideration] ([IssueID], [ConsiderationID], [Sequence], [Flags]) "
        "VALUES (100, 3, 3, 0), (300, 2, 2, 0), (100, 1, 1, 0), (200, 1, 1, 0), (100, 2, 2, 1), (300, 1, 1, 0)",
        "INSERT INTO [Consideration Text] ([IssueID], [ConsiderationID], [LanguageID], [Title]) "
        "VALUES (100, 3, 1, 'Cole'), (100, 1, 1, 'Abel'), (100, 2, 1, 'Bess'), (200, 1, 1, 'Yes'), "
        "(300, 2, 1, 'Gray'), (300, 1, 1, 'Fox'), (100, 3, 2, 'Cole'), (100, 1, 2, 'Abel'), "
        "(200, 1, 2, 'Si'), (300, 2, 2, 'Gray'), (300, 1, 2, 'Fox')",
        "INSERT INTO [Consideration Affs] VALUES (100, 3, 6), (100, 1, 5)",
        "INSERT INTO [Consideration Elements] ([IssueID], [ConsiderationID], [ElementID], [Description]) "
        "VALUES (100, 1, 1, 'Abel'), (100, 2, 1, 'Bess'), (100, 3, 1, 'Cole'), (300, 1, 1, 'Fox')",
        "INSERT INTO [Element Text] ([IssueID], [ConsiderationID], [ElementID], [LanguageID], [Text]) "
        "VALUES (100, 3, 1, 1, 'Cole'), (300, 1, 1, 1, 'Fox'), (100, 1, 1, 1, 'Abel'), (300, 2, 1, 1, 'Gray')",
        "INSERT INTO [Issue Boundaries] ([IssueId], [Level1ID], [Level2ID], [Level3ID], [Sequence]) "
        "SELECT bi.[IssueId], bb.[Level1ID], bb.[Level2ID], bb.[Level3ID], bi.[Sequence] "
        "FROM [Ballot Issues] bi JOIN [Ballot Boundaries] bb ON bb.[BallotID] = bi.[BallotID]",
        "INSERT INTO [Ballots Cast] VALUES (1, 10, 101, -1, 4), (1, 10, 102, -1, 3), (2, 10, 101, -1, 2), "
        "(3, 20, 201, -1, 5)",
        "INSERT INTO [Total Votes] VALUES (100, 1, 10, 101, -1, 2), (100, 1, 10, 102, -1, 1), "
        "(100, 2, 10, 101, -1, 1), (100, 3, 10, 102, -1, 0), (300, 1, 10, 101, -1, 3), (300, 2, 20, 201, -1, 4)",
        "INSERT INTO [Total Undervotes] VALUES (10, 101, -1, 100, 1, 0, 2), (10, 102, -1, 100, 2, 1, 0), "
        "(10, 101, -1, 300, 5, 0, 0)",
        "INSERT INTO [WriteIn] VALUES (1, 77, 100, 10, 101, -1, 'Zed'), (2, 77, 100, 10, 101, -1, 'Yan'), "
        "(1, 77, 100, 10, 102, -1, 'Xu')",
    };
    // The order matters for Issue Boundaries, whose SELECT finds rows only after Ballot Issues and
    // Ballot Boundaries have been filled.
    for (const char* sql : statements)
        db.Execute(sql);
}

}  // namespace testsupport
