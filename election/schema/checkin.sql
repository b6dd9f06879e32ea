-- The check-in station's election database: the same tables with the
-- colours of its download, and the voter history it keeps.

ALTER TABLE [Affiliations] ADD COLUMN [Color] LONG;
ALTER TABLE [Issue] ADD COLUMN [RaceBg] LONG;
ALTER TABLE [Issue] ADD COLUMN [CandBg] LONG;
ALTER TABLE [Header] ADD COLUMN [BgColor] LONG;

-- One row per voter id a card was made for; ids compare without regard to case.
CREATE TABLE [Voter History] (
    [VoterID] TEXT COLLATE NOCASE, [ElectionID] LONG, [BallotID] LONG, [VoteType] TEXT, [Register Line] LONG,
    [Election Offical ID] LONG);
CREATE INDEX [Voter History By Voter] ON [Voter History] ([VoterID], [ElectionID]);

INSERT INTO [MSysQueryDefs] ([Name], [SQL], [DefaultOrder], [UpdateTable]) VALUES
('Get Voter History',
 'SELECT [VoterID], [ElectionID], [BallotID], [VoteType], [Register Line], [Election Offical ID]
  FROM [Voter History]
  WHERE [VoterID] = :VoterIDParam AND [ElectionID] = :ElectionIDParam',
 NULL, 'Voter History');
