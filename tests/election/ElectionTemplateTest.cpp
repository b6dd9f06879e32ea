// The built template databases as a stock sqlite3 sees them: every table and
// column of the election database with its exact name, the saved queries, and
// the program version in [Version].

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "ElectionDatabaseFixture.h"
#include "MarvessaVersion.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell, with the path in single quotes and the SQL in double quotes.
// The SQL passed in must therefore avoid double quotes, dollar signs and backticks, which the
// shell would interpret; string literals use single quotes and names use brackets. Error output is
// merged into the result, so a failed statement shows up as a mismatch in the text the caller
// compares.
std::string RunSqlite3(const fs::path& database, const std::string& sql) {
    std::string command = "sqlite3 -batch -noheader '" + database.string() + "' \"" + sql + "\" 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run sqlite3";
    char buffer[4096];
    size_t n;
    // A read may return less than a full buffer, so exactly n bytes are appended, and 0 ends the
    // loop.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Table -> its columns in order, as "a|b|c".
std::map<std::string, std::string> TablesSeenBySqlite3(const fs::path& database) {
    // Joins each table to its own column list and folds the columns into one line per table.
    // MSysQueryDefs is left out because it holds the saved queries, which the test checks
    // separately.
    std::string listing = RunSqlite3(
        database, "SELECT m.name, group_concat(p.name, '|') FROM sqlite_master m, pragma_table_info(m.name) p "
                  "WHERE m.type = 'table' AND m.name <> 'MSysQueryDefs' GROUP BY m.name ORDER BY m.name;");
    std::map<std::string, std::string> tables;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // sqlite3 also separates its output columns with a bar, so only the first one divides name
        // from columns: "Version|Major|Minor" becomes "Version" and "Major|Minor". A line without
        // a bar, such as an error message, is dropped, and the tables then missing from the map
        // make the comparison fail.
        size_t bar = line.find('|');
        if (bar != std::string::npos)
            tables[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return tables;
}

// The whole map is compared for equality, so an added, missing, renamed or reordered column fails
// the test, and so does an extra table. Letter case counts: Issue Boundaries has "IssueId" where
// other tables have "IssueID". The order of the entries here is free, since the map sorts by table
// name.
const std::map<std::string, std::string> kTerminalTables = {
    {"Version", "Major|Minor"},
    {"Election",
     "ElectionID|Description|IsPrimary|ElectionDate|NumberOfIssues|NumRegVoters|Status|OpenPrimary|CanCrossover|"
     "SignaturePanel|DefaultLanguageID|Level1Default|Level2Default|Level3Default|RepPhoneNumber|ServerIP|PPPHint|"
     "PPPUser|PPPPassword|VoteCenterKey|VoteCenterId|VoteCenterLabel|DownloadVersion|DownloadCopy|CounterBatchKey|"
     "CounterBatchId|ScaleFactor"},
    {"Election Text", "ElectionID|LanguageID|Description|Level1Name|Level2Name|Level3Name"},
    {"Languages", "Description|LanguageID|LocaleID"},
    {"Castwell Text",
     "LanguageID|CounterLabel|OPF_TEXT1|OPF_TEXT2|OPF_TEXT3|LSF_Header|LSF_LangButtonText|LSF_ButtonText|"
     "VIF_ElectionLabel|VIF_Instructions|VIF_ButtonHeader|VIF_ButtonText|VIF_Precinct|VIF_Party|"
     "BF_PreviousButtonText|BF_NextButtonText|BF_PageNumberText|BF_WriteInText|BF_WriteInWrapper|WID_Instructions|"
     "WID_Heading1Text|WID_Heading2Text|WID_BackSpaceText|WID_SpaceText|WID_ButtonText|RVD_Instructions|"
     "RVD_NoVotesInstructions|RVD_CancelingText|RVD_RecordingText|RVD_ReviewButtonText|RVD_RecordButtonText|"
     "RVD_NoVotesRecordButtonText|RVD_CancelButtonText|VEF_RecordedText|VEF_CanceledText"},
    {"Level1", "Level1ID|Name|Registered Voters|RegistrarID|Sequence"},
    {"Level2", "Level1ID|Name|Level2ID|Registered Voters|RegistrarID|Sequence"},
    {"Level3", "Level1ID|Level2ID|Level3ID|Name|Registered Voters|RegistrarID|Sequence"},
    {"Affiliations", "GPEntityID|Description|BoundaryID|GPRegistrarID|Sequence"},
    {"Affiliation Text", "GPEntityID|Description|LanguageID|DescriptionAudio"},
    {"Ballot Boundaries", "BallotID|Level1ID|Level2ID|Level3ID|GPEntityID"},
    {"Ballot", "ElectionID|BallotID|Description|CreatedOn|CreatedBy|GPEntityID|StyleID"},
    {"Ballot Text", "ElectionID|BallotID|LanguageID|Header|Footer|HeaderAudio|FooterAudio"},
    {"Ballot Issues", "ElectionID|BallotID|IssueID|Sequence|RotationIndex"},
    {"Issue",
     "IssueID|IssueTypeID|Description|IsRotatable|ConsiderationGranularity|MaxSelections|CanWriteIn|"
     "WriteInCandidate|TicketID|Sequence|NumMoveOn|KeepWithNext|RotateT2B|GPEntityID|RegistrarID"},
    {"Issue Text", "IssueID|LanguageID|Title|Header|Body|Footer|BodyAudio"},
    {"Consideration", "IssueID|ConsiderationID|Sequence|KeepWithNext|FiledOn|RegistrarID|CandidateId|Flags"},
    {"Consideration Text",
     "IssueID|ConsiderationID|LanguageID|Title|Header|Footer|TitleAudio|HeaderAudio|FooterAudio"},
    {"Consideration Elements", "IssueID|ConsiderationID|ElementID|state_id|Description"},
    {"Element Text", "IssueID|ConsiderationID|ElementID|LanguageID|Text|ByLine|TextAudio|ByLineAudio"},
    {"Consideration Affs", "IssueID|ConsiderationID|GPEntityID"},
    {"Ticket", "TicketID|Description"},
    {"Ticket Text", "TicketID|LanguageID|Description|Title|Header|Footer|TitleAudio|HeaderAudio|FooterAudio"},
    {"Header", "HeaderID|Sequence|Type|RaceFromSeq|RaceToSeq"},
    {"Header Text", "HeaderID|LanguageID|Header|HeaderAudio"},
    {"Issue Boundaries", "IssueId|Level1ID|Level2ID|Level3ID|Sequence"},
    {"Ballots Cast", "BallotID|Level1ID|Level2ID|Level3ID|BallotsCast"},
    {"Total Votes", "IssueID|ConsiderationID|Level1ID|Level2ID|Level3ID|Total Votes"},
    {"Total Undervotes",
     "Level1ID|Level2ID|Level3ID|IssueID|Total Undervotes|Total Overvotes|Total Blankvotes"},
    {"WriteIn", "BallotID|ElectionID|IssueID|Level1ID|Level2ID|Level3ID|WriteInText"},
};

// The station's schema is the terminal's plus a few columns and one table, so a change to a shared
// table is made once, in kTerminalTables. The extra columns are appended with their leading bar
// because they come last in their tables; Header, for example, ends in "RaceToSeq|BgColor". A key
// used with += has to exist already, or a new entry beginning with a bar would be created.
std::map<std::string, std::string> CheckInTables() {
    std::map<std::string, std::string> tables = kTerminalTables;
    tables["Affiliations"] += "|Color";
    tables["Issue"] += "|RaceBg|CandBg";
    tables["Header"] += "|BgColor";
    tables["Voter History"] = "VoterID|ElectionID|BallotID|VoteType|Register Line|Election Offical ID";
    return tables;
}

// Ties the name of the copy under test to the program variant that selects the source folder and
// the expected schema.
struct Variant {
    const char* artifact;
    ProgramVariant variant;
};

class ElectionTemplateTest : public ::testing::TestWithParam<Variant> {};

// Works on a copy placed at the artifact path, so sqlite3 does not open the built template itself.
// Overwriting is allowed because a copy from an earlier run may still be there.
TEST_P(ElectionTemplateTest, Sqlite3ListsEveryTableWithItsExactColumns) {
    fs::path copy = testsupport::ArtifactPath(GetParam().artifact);
    fs::copy_file(testsupport::SystemFolder(GetParam().variant) / "election.mdb", copy,
                  fs::copy_options::overwrite_existing);
    auto expected = GetParam().variant == ProgramVariant::CheckIn ? CheckInTables() : kTerminalTables;
    EXPECT_EQ(TablesSeenBySqlite3(copy), expected);

    // The trailing newline is sqlite3's line end. As the whole output is compared, Version must
    // hold exactly one row.
    EXPECT_EQ(RunSqlite3(copy, "SELECT [Major] || '.' || [Minor] FROM [Version];"),
              std::to_string(MARVESSA_VERSION_MAJOR) + "." + std::to_string(MARVESSA_VERSION_MINOR) + "\n");

    std::string queries = RunSqlite3(copy, "SELECT Name FROM MSysQueryDefs ORDER BY Name;");
    // Unlike the tables, the queries are only checked for presence, so others may exist beside
    // them. Searching with the newline keeps a name from matching the start of a longer one.
    for (const char* name : {"BallotWithAffText", "Castwell Screen Text", "ConsAffForBallot", "ConsForBallot",
                             "ElectionInfo", "ElementsForBallot", "HeaderDetail", "IssuesForBallot",
                             "SummaryBallotsCast", "SummaryConsVotes", "SummaryIssueVotes"})
        EXPECT_NE(queries.find(std::string(name) + "\n"), std::string::npos) << name;
    // Checks both directions: the query must be there for the check-in station and must be absent
    // for the terminal.
    EXPECT_EQ(queries.find("Get Voter History") != std::string::npos, GetParam().variant == ProgramVariant::CheckIn);
    // The parameterless ones are views a stock sqlite3 reads directly.
    EXPECT_EQ(RunSqlite3(copy, "SELECT COUNT(*) FROM [ConsForBallot];"), "0\n");
}

// The artifact names differ by folder, which keeps the second copy from replacing the first.
INSTANTIATE_TEST_SUITE_P(Variants, ElectionTemplateTest,
                         ::testing::Values(Variant{"election.mdb", ProgramVariant::Terminal},
                                           Variant{"checkin/election.mdb", ProgramVariant::CheckIn}));

}  // namespace
