-- The empty election database every election is built into. Tables, then the
-- saved queries: those without parameters are views; those with parameters
-- are kept as text in MSysQueryDefs, whose DefaultOrder is the order a
-- record set reads a saved query in when its caller sets no sort.
--
-- Column types follow the bindings: LONG, SHORT, BYTE and YESNO hold
-- integers (Yes/No as -1 and 0), DATETIME holds "YYYY-MM-DD HH:MM:SS",
-- TEXT holds the stored ANSI bytes, BINARY and LONGBINARY hold bytes.

PRAGMA page_size = 4096;

CREATE TABLE [Version] ([Major] LONG, [Minor] LONG);

CREATE TABLE [Election] (
    [ElectionID] LONG, [Description] TEXT, [IsPrimary] YESNO, [ElectionDate] TEXT, [NumberOfIssues] LONG,
    [NumRegVoters] LONG, [Status] LONG, [OpenPrimary] YESNO, [CanCrossover] YESNO, [SignaturePanel] BINARY,
    [DefaultLanguageID] SHORT, [Level1Default] LONG, [Level2Default] LONG, [Level3Default] LONG,
    [RepPhoneNumber] TEXT, [ServerIP] TEXT, [PPPHint] LONG, [PPPUser] TEXT, [PPPPassword] TEXT,
    [VoteCenterKey] LONG, [VoteCenterId] LONG, [VoteCenterLabel] TEXT, [DownloadVersion] LONG,
    [DownloadCopy] LONG, [CounterBatchKey] LONG, [CounterBatchId] LONG, [ScaleFactor] LONG);

CREATE TABLE [Election Text] (
    [ElectionID] LONG, [LanguageID] LONG, [Description] TEXT, [Level1Name] TEXT, [Level2Name] TEXT,
    [Level3Name] TEXT);

CREATE TABLE [Languages] ([Description] TEXT, [LanguageID] SHORT, [LocaleID] LONG);

CREATE TABLE [Castwell Text] (
    [LanguageID] LONG,
    [CounterLabel] TEXT,
    [OPF_TEXT1] TEXT,
    [OPF_TEXT2] TEXT,
    [OPF_TEXT3] TEXT,
    [LSF_Header] TEXT,
    [LSF_LangButtonText] TEXT,
    [LSF_ButtonText] TEXT,
    [VIF_ElectionLabel] TEXT,
    [VIF_Instructions] TEXT,
    [VIF_ButtonHeader] TEXT,
    [VIF_ButtonText] TEXT,
    [VIF_Precinct] TEXT,
    [VIF_Party] TEXT,
    [BF_PreviousButtonText] TEXT,
    [BF_NextButtonText] TEXT,
    [BF_PageNumberText] TEXT,
    [BF_WriteInText] TEXT,
    [BF_WriteInWrapper] TEXT,
    [WID_Instructions] TEXT,
    [WID_Heading1Text] TEXT,
    [WID_Heading2Text] TEXT,
    [WID_BackSpaceText] TEXT,
    [WID_SpaceText] TEXT,
    [WID_ButtonText] TEXT,
    [RVD_Instructions] TEXT,
    [RVD_NoVotesInstructions] TEXT,
    [RVD_CancelingText] TEXT,
    [RVD_RecordingText] TEXT,
    [RVD_ReviewButtonText] TEXT,
    [RVD_RecordButtonText] TEXT,
    [RVD_NoVotesRecordButtonText] TEXT,
    [RVD_CancelButtonText] TEXT,
    [VEF_RecordedText] TEXT,
    [VEF_CanceledText] TEXT);

CREATE TABLE [Level1] (
    [Level1ID] LONG, [Name] TEXT, [Registered Voters] LONG, [RegistrarID] TEXT, [Sequence] LONG);
CREATE TABLE [Level2] (
    [Level1ID] LONG, [Name] TEXT, [Level2ID] LONG, [Registered Voters] LONG, [RegistrarID] TEXT, [Sequence] LONG);
CREATE TABLE [Level3] (
    [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG, [Name] TEXT, [Registered Voters] LONG,
    [RegistrarID] TEXT, [Sequence] LONG);
CREATE TABLE [Affiliations] (
    [GPEntityID] LONG, [Description] TEXT, [BoundaryID] LONG, [GPRegistrarID] TEXT, [Sequence] LONG);
CREATE TABLE [Affiliation Text] (
    [GPEntityID] LONG, [Description] TEXT, [LanguageID] LONG, [DescriptionAudio] BINARY);
CREATE TABLE [Ballot Boundaries] (
    [BallotID] LONG, [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG, [GPEntityID] LONG);

CREATE TABLE [Ballot] (
    [ElectionID] LONG, [BallotID] LONG, [Description] TEXT, [CreatedOn] DATETIME, [CreatedBy] TEXT,
    [GPEntityID] LONG, [StyleID] LONG);
CREATE TABLE [Ballot Text] (
    [ElectionID] LONG, [BallotID] LONG, [LanguageID] SHORT, [Header] TEXT, [Footer] TEXT,
    [HeaderAudio] LONGBINARY, [FooterAudio] LONGBINARY);
CREATE TABLE [Ballot Issues] (
    [ElectionID] LONG, [BallotID] LONG, [IssueID] LONG, [Sequence] SHORT, [RotationIndex] BYTE);
CREATE TABLE [Issue] (
    [IssueID] LONG, [IssueTypeID] BYTE, [Description] TEXT, [IsRotatable] YESNO,
    [ConsiderationGranularity] BYTE, [MaxSelections] LONG, [CanWriteIn] YESNO, [WriteInCandidate] LONG,
    [TicketID] LONG, [Sequence] LONG, [NumMoveOn] BYTE, [KeepWithNext] YESNO, [RotateT2B] YESNO,
    [GPEntityID] LONG, [RegistrarID] TEXT);
CREATE TABLE [Issue Text] (
    [IssueID] LONG, [LanguageID] SHORT, [Title] TEXT, [Header] TEXT, [Body] TEXT, [Footer] TEXT,
    [BodyAudio] BINARY);
CREATE TABLE [Consideration] (
    [IssueID] LONG, [ConsiderationID] LONG, [Sequence] LONG, [KeepWithNext] YESNO, [FiledOn] DATETIME,
    [RegistrarID] TEXT, [CandidateId] LONG, [Flags] LONG);
CREATE TABLE [Consideration Text] (
    [IssueID] LONG, [ConsiderationID] BYTE, [LanguageID] SHORT, [Title] TEXT, [Header] TEXT, [Footer] TEXT,
    [TitleAudio] LONGBINARY, [HeaderAudio] LONGBINARY, [FooterAudio] LONGBINARY);
CREATE TABLE [Consideration Elements] (
    [IssueID] LONG, [ConsiderationID] BYTE, [ElementID] BYTE, [state_id] BYTE, [Description] TEXT);
CREATE TABLE [Element Text] (
    [IssueID] LONG, [ConsiderationID] BYTE, [ElementID] BYTE, [LanguageID] SHORT, [Text] TEXT, [ByLine] TEXT,
    [TextAudio] BINARY, [ByLineAudio] LONGBINARY);
CREATE TABLE [Consideration Affs] ([IssueID] LONG, [ConsiderationID] BYTE, [GPEntityID] LONG);
CREATE TABLE [Ticket] ([TicketID] LONG, [Description] TEXT);
CREATE TABLE [Ticket Text] (
    [TicketID] LONG, [LanguageID] SHORT, [Description] TEXT, [Title] TEXT, [Header] TEXT, [Footer] TEXT,
    [TitleAudio] LONGBINARY, [HeaderAudio] LONGBINARY, [FooterAudio] LONGBINARY);
CREATE TABLE [Header] (
    [HeaderID] LONG, [Sequence] LONG, [Type] LONG, [RaceFromSeq] LONG, [RaceToSeq] LONG);
CREATE TABLE [Header Text] ([HeaderID] LONG, [LanguageID] LONG, [Header] TEXT, [HeaderAudio] BINARY);
CREATE TABLE [Issue Boundaries] (
    [IssueId] LONG, [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG, [Sequence] LONG);

CREATE TABLE [Ballots Cast] (
    [BallotID] LONG, [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG, [BallotsCast] LONG);
CREATE TABLE [Total Votes] (
    [IssueID] LONG, [ConsiderationID] BYTE, [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG,
    [Total Votes] LONG);
CREATE TABLE [Total Undervotes] (
    [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG, [IssueID] LONG, [Total Undervotes] LONG,
    [Total Overvotes] LONG, [Total Blankvotes] LONG);
CREATE TABLE [WriteIn] (
    [BallotID] LONG, [ElectionID] LONG, [IssueID] LONG, [Level1ID] LONG, [Level2ID] LONG, [Level3ID] LONG,
    [WriteInText] TEXT);

-- Lookups the ballot assembly, the counters, the accumulation and the reports make.
CREATE INDEX [Ballot Issues By Ballot] ON [Ballot Issues] ([BallotID], [Sequence]);
CREATE INDEX [Ballot Boundaries By Level] ON [Ballot Boundaries] ([Level1ID], [Level2ID], [Level3ID]);
CREATE INDEX [Issue Text By Issue] ON [Issue Text] ([IssueID], [LanguageID]);
CREATE INDEX [Consideration By Issue] ON [Consideration] ([IssueID], [ConsiderationID]);
CREATE INDEX [Consideration Text By Issue] ON [Consideration Text] ([IssueID], [ConsiderationID], [LanguageID]);
CREATE INDEX [Element Text By Issue] ON [Element Text] ([IssueID], [ConsiderationID], [ElementID]);
CREATE INDEX [Issue Boundaries By Level] ON [Issue Boundaries] ([Level1ID], [Level2ID], [Level3ID]);
CREATE INDEX [Total Votes By Issue] ON [Total Votes] ([IssueID], [ConsiderationID]);
CREATE INDEX [Total Undervotes By Boundary] ON [Total Undervotes] ([Level1ID], [Level2ID], [Level3ID], [IssueID]);

CREATE TABLE [MSysQueryDefs] (
    [Name] TEXT PRIMARY KEY COLLATE NOCASE, [SQL] TEXT, [DefaultOrder] TEXT, [UpdateTable] TEXT);

-- Saved queries without parameters. Every choice query carries the issue's
-- place on its ballot as IssueSequence, so that it can be read in ballot
-- order; the issue and choice queries give every issue and choice of a ballot
-- in every language of the election, with empty texts where a language has
-- none, so that the positions of the choices (and with them the vote bits of
-- the ballots) never depend on the language.

CREATE VIEW [BallotWithAffText] AS
SELECT bb.[BallotID] AS [BallotID], bb.[Level1ID] AS [Level1ID], bb.[Level2ID] AS [Level2ID],
       bb.[Level3ID] AS [Level3ID], bb.[GPEntityID] AS [GPEntityID], at.[LanguageID] AS [LanguageID],
       at.[Description] AS [Description], at.[DescriptionAudio] AS [DescriptionAudio],
       (SELECT MIN(a.[Sequence]) FROM [Affiliations] a WHERE a.[GPEntityID] = bb.[GPEntityID]) AS [AffSequence]
FROM [Ballot Boundaries] bb
JOIN [Affiliation Text] at ON at.[GPEntityID] = bb.[GPEntityID];

CREATE VIEW [IssuesForBallot] AS
SELECT bi.[BallotID] AS [BallotID], i.[IssueID] AS [IssueID], bi.[Sequence] AS [Sequence],
       bi.[RotationIndex] AS [RotationIndex], i.[IssueTypeID] AS [IssueTypeID], i.[Description] AS [Description],
       i.[IsRotatable] AS [IsRotatable], i.[ConsiderationGranularity] AS [ConsiderationGranularity],
       i.[MaxSelections] AS [MaxSelections], i.[CanWriteIn] AS [CanWriteIn], i.[TicketID] AS [TicketID],
       i.[NumMoveOn] AS [NumMoveOn], i.[KeepWithNext] AS [KeepWithNext], i.[RotateT2B] AS [RotateT2B],
       i.[GPEntityID] AS [GPEntityID], i.[WriteInCandidate] AS [WriteInCandidate], l.[LanguageID] AS [LanguageID],
       it.[Title] AS [Title], it.[Header] AS [Header], it.[Body] AS [Body], it.[Footer] AS [Footer],
       NULL AS [TitleAudio], NULL AS [HeaderAudio], it.[BodyAudio] AS [BodyAudio], NULL AS [FooterAudio]
FROM [Ballot Issues] bi
JOIN [Issue] i ON i.[IssueID] = bi.[IssueID]
CROSS JOIN [Languages] l
LEFT JOIN [Issue Text] it ON it.[IssueID] = i.[IssueID] AND it.[LanguageID] = l.[LanguageID];

CREATE VIEW [ConsForBallot] AS
SELECT bi.[BallotID] AS [BallotID], c.[IssueID] AS [IssueID], c.[ConsiderationID] AS [ConsiderationID],
       c.[KeepWithNext] AS [KeepWithNext], c.[Flags] AS [Flags], l.[LanguageID] AS [LanguageID],
       ct.[Title] AS [Title], ct.[Header] AS [Header], ct.[Footer] AS [Footer], ct.[TitleAudio] AS [TitleAudio],
       ct.[HeaderAudio] AS [HeaderAudio], ct.[FooterAudio] AS [FooterAudio], bi.[Sequence] AS [IssueSequence]
FROM [Ballot Issues] bi
JOIN [Consideration] c ON c.[IssueID] = bi.[IssueID]
CROSS JOIN [Languages] l
LEFT JOIN [Consideration Text] ct
       ON ct.[IssueID] = c.[IssueID] AND ct.[ConsiderationID] = c.[ConsiderationID]
      AND ct.[LanguageID] = l.[LanguageID];

CREATE VIEW [ConsAffForBallot] AS
SELECT bi.[BallotID] AS [BallotID], ca.[IssueID] AS [IssueID], ca.[ConsiderationID] AS [ConsiderationID],
       ca.[GPEntityID] AS [GPEntityID], at.[LanguageID] AS [LanguageID], at.[Description] AS [Description],
       at.[DescriptionAudio] AS [DescriptionAudio], bi.[Sequence] AS [IssueSequence]
FROM [Ballot Issues] bi
JOIN [Consideration Affs] ca ON ca.[IssueID] = bi.[IssueID]
JOIN [Affiliation Text] at ON at.[GPEntityID] = ca.[GPEntityID];

CREATE VIEW [ElementsForBallot] AS
SELECT bi.[BallotID] AS [BallotID], et.[IssueID] AS [IssueID], et.[ConsiderationID] AS [ConsiderationID],
       et.[ElementID] AS [ElementID], et.[LanguageID] AS [LanguageID], et.[Text] AS [Text],
       et.[ByLine] AS [ByLine], et.[TextAudio] AS [TextAudio], et.[ByLineAudio] AS [ByLineAudio],
       bi.[Sequence] AS [IssueSequence]
FROM [Ballot Issues] bi
JOIN [Element Text] et ON et.[IssueID] = bi.[IssueID];

CREATE VIEW [HeaderDetail] AS
SELECT h.[HeaderID] AS [HeaderID], h.[Sequence] AS [Sequence], h.[Type] AS [Type],
       h.[RaceFromSeq] AS [RaceFromSeq], h.[RaceToSeq] AS [RaceToSeq], ht.[LanguageID] AS [LanguageID],
       ht.[Header] AS [Header]
FROM [Header] h
JOIN [Header Text] ht ON ht.[HeaderID] = h.[HeaderID];

INSERT INTO [MSysQueryDefs] ([Name], [SQL], [DefaultOrder]) VALUES
('BallotWithAffText', NULL, '[AffSequence], [GPEntityID], [BallotID], [LanguageID]'),
('IssuesForBallot', NULL, '[BallotID], [Sequence], [LanguageID]'),
('ConsForBallot', NULL, '[BallotID], [IssueSequence], [IssueID], [ConsiderationID], [LanguageID]'),
('ConsAffForBallot', NULL,
 '[BallotID], [IssueSequence], [IssueID], [ConsiderationID], [GPEntityID], [LanguageID]'),
('ElementsForBallot', NULL, '[BallotID], [IssueSequence], [IssueID], [ConsiderationID], [ElementID], [LanguageID]'),
('HeaderDetail', NULL, '[Sequence], [RaceFromSeq], [HeaderID], [LanguageID]');

-- Saved queries with parameters (:Name marks a parameter). A level parameter
-- of -1 takes every value of its level.

INSERT INTO [MSysQueryDefs] ([Name], [SQL], [DefaultOrder]) VALUES
('Castwell Screen Text',
 'SELECT [CounterLabel], [OPF_TEXT1] AS [OPF_Text1], [OPF_TEXT2] AS [OPF_Text2], [OPF_TEXT3] AS [OPF_Text3], [LSF_Header], [LSF_LangButtonText], [LSF_ButtonText], [VIF_ElectionLabel], [VIF_Precinct], [VIF_Party], [VIF_Instructions], [VIF_ButtonHeader], [VIF_ButtonText], [BF_PreviousButtonText], [BF_NextButtonText], [BF_PageNumberText], [BF_WriteInText], [BF_WriteInWrapper], [WID_Instructions], [WID_Heading1Text], [WID_Heading2Text], [WID_BackSpaceText], [WID_SpaceText], [WID_ButtonText], [RVD_Instructions], [RVD_NoVotesInstructions], [RVD_CancelingText], [RVD_RecordingText], [RVD_ReviewButtonText], [RVD_RecordButtonText], [RVD_NoVotesRecordButtonText], [RVD_CancelButtonText], [VEF_RecordedText], [VEF_CanceledText] FROM [Castwell Text] WHERE [LanguageID] = :LanguageIDParam',
 NULL),
('ElectionInfo',
 'SELECT e.[ElectionID] AS [ElectionID], COALESCE(t.[Description], e.[Description]) AS [Description],
         e.[IsPrimary] AS [IsPrimary], e.[ElectionDate] AS [ElectionDate], e.[NumberOfIssues] AS [NumberOfIssues],
         e.[NumRegVoters] AS [NumRegVoters], e.[Status] AS [Status], e.[OpenPrimary] AS [OpenPrimary],
         t.[Level1Name] AS [Level1Name], t.[Level2Name] AS [Level2Name], t.[Level3Name] AS [Level3Name],
         e.[CanCrossover] AS [CanCrossover], e.[Level1Default] AS [Level1Default],
         e.[Level2Default] AS [Level2Default], e.[Level3Default] AS [Level3Default],
         e.[RepPhoneNumber] AS [RepPhoneNumber], e.[ServerIP] AS [ServerIP], e.[PPPHint] AS [PPPHint],
         e.[PPPUser] AS [PPPUser], e.[PPPPassword] AS [PPPPassword]
  FROM [Election] e
  LEFT JOIN [Election Text] t ON t.[ElectionID] = e.[ElectionID] AND t.[LanguageID] = :LangParam',
 NULL),
('SummaryBallotsCast',
 'SELECT [BallotID], SUM([BallotsCast]) AS [SumOfBallotsCast]
  FROM [Ballots Cast]
  WHERE (:Level1 = -1 OR [Level1ID] = :Level1) AND (:Level2 = -1 OR [Level2ID] = :Level2)
    AND (:Level3 = -1 OR [Level3ID] = :Level3)
  GROUP BY [BallotID]',
 '[BallotID]'),
('SummaryConsVotes',
 'SELECT [IssueID], [ConsiderationID], SUM([Total Votes]) AS [SumOfTotal Votes]
  FROM [Total Votes]
  WHERE (:Level1 = -1 OR [Level1ID] = :Level1) AND (:Level2 = -1 OR [Level2ID] = :Level2)
    AND (:Level3 = -1 OR [Level3ID] = :Level3)
  GROUP BY [IssueID], [ConsiderationID]',
 '[IssueID], [ConsiderationID]'),
('SummaryIssueVotes',
 'SELECT u.[IssueID] AS [IssueID], SUM(u.[Total Undervotes]) AS [SumOfTotal Undervotes],
         SUM(u.[Total Overvotes]) AS [SumOfTotal Overvotes], SUM(u.[Total Blankvotes]) AS [SumOfTotal Blankvotes],
         (SELECT COUNT(w.[WriteInText]) FROM [WriteIn] w
          WHERE w.[IssueID] = u.[IssueID]
            AND (:Level1 = -1 OR w.[Level1ID] = :Level1) AND (:Level2 = -1 OR w.[Level2ID] = :Level2)
            AND (:Level3 = -1 OR w.[Level3ID] = :Level3)) AS [CountOfWriteInText]
  FROM [Total Undervotes] u
  WHERE (:Level1 = -1 OR u.[Level1ID] = :Level1) AND (:Level2 = -1 OR u.[Level2ID] = :Level2)
    AND (:Level3 = -1 OR u.[Level3ID] = :Level3)
  GROUP BY u.[IssueID]',
 '[IssueID]');
