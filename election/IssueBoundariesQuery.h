#pragma once
// The check-in station keeps [Issue Boundaries] as a saved query instead of a
// table: every issue of a ballot (with its place on the ballot) for every
// boundary of that ballot, always in step with [Ballot Issues] and
// [Ballot Boundaries].

class CDaoDatabase;

// Drops the table [Issue Boundaries] and defines the saved query of that name
// with the same columns (IssueId, Level1ID, Level2ID, Level3ID, Sequence).
void DefineIssueBoundariesQuery(CDaoDatabase& database);
