#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "ElectionDatabaseFixture.h"
#include "RecordTestSupport.h"
#include "SmallElection.h"
#include "TestSupport.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;
using recordtest::ExampleHeader;
using testsupport::TempDir;

namespace {

// A ballot of the small election: ballot 1 lists Governor (choices 1, 2)
// before Mayor (choices 1, 2, 3); ballot 2 lists Mayor before Question (no
// choice rows but one, 1).
struct BallotSpec {
    BallotSpec(int ballotId, std::vector<int> bits, std::vector<CBallotWriteIn> writeIns = {}, int flags = 0,
               int level2 = 101)
        : ballotId(ballotId), bits(std::move(bits)), writeIns(std::move(writeIns)), flags(flags), level2(level2) {}
    int ballotId;
    std::vector<int> bits;
    std::vector<CBallotWriteIn> writeIns;
    int flags;
    int level2;
};

CBallotRecord MakeBallot(const BallotSpec& spec) {
    CBallotRecord ballot;
    ballot.Init(spec.ballotId, 10, spec.level2, -1, 0, spec.flags, spec.flags ? 4321 : 0,
                spec.flags ? "\"Doe\" \"Jane\"" : "");
    if (spec.bits == std::vector<int>{-1})
        ballot.voteBits.clear();  // a damaged ballot without vote bytes
    for (int bit : spec.bits)
        if (bit >= 0)
            ballot.AppendVoteBit(bit != 0);
    for (const auto& w : spec.writeIns)
        ballot.AddWriteIn(w.text, w.issueIndex, w.slot, w.line);
    return ballot;
}

// The small election in a database, an election folder for results files and
// the official's answers.
class SmallFixture {
public:
    explicit SmallFixture(ProgramVariant variant = ProgramVariant::Terminal) : database(variant) {
        testsupport::InsertSmallElection(*database.db());
        database.db()->Execute("UPDATE [Issue] SET [MaxSelections] = 2 WHERE [IssueID] = 100");
    }

    void WriteFile(const std::string& name, const std::vector<BallotSpec>& ballots,
                   const CElectionHeader& header = ExampleHeader()) {
        CBallotResultsFile file(header, folder.folder(), "");
        file.Open(CRedundantRecordFile::modeCreateFile, name);
        for (const auto& spec : ballots) {
            CBallotRecord ballot = MakeBallot(spec);
            file.AppendBallot(ballot);
        }
    }

    bool Accumulate() {
        CResultsAccumulator accumulator(*database.db(), ExampleHeader(), folder.folder(),
                                        [this](const std::string& text, int mode) {
                                            questions.push_back(text);
                                            EXPECT_EQ(mode, 1);
                                            return answer;
                                        });
        return accumulator.Accumulate();
    }

    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        sqlite3* db = database.db()->Handle();
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }
    std::string Value(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() ? "no row" : rows[0][0];
    }
    // (votes, under, blank) of an issue at 10/101/-1, and the ballots cast of ballot 1 there.
    std::string Votes(int issue, int choice) {
        return Value("SELECT [Total Votes] FROM [Total Votes] WHERE IssueID = " + std::to_string(issue) +
                     " AND ConsiderationID = " + std::to_string(choice) + " AND Level2ID = 101");
    }
    std::string UnderBlank(int issue, int level2 = 101) {
        auto rows = Rows("SELECT [Total Undervotes], [Total Blankvotes], [Total Overvotes] FROM [Total Undervotes] "
                         "WHERE IssueID = " + std::to_string(issue) + " AND Level2ID = " + std::to_string(level2));
        return rows.empty() ? "no row" : rows[0][0] + "/" + rows[0][1] + "/" + rows[0][2];
    }
    std::string Sum(const std::string& column, const std::string& table) {
        return Value("SELECT COALESCE(SUM([" + column + "]), 0) FROM [" + table + "]");
    }
    bool AllZero() {
        return Sum("BallotsCast", "Ballots Cast") == "0" && Sum("Total Votes", "Total Votes") == "0" &&
               Sum("Total Undervotes", "Total Undervotes") == "0" && Sum("Total Blankvotes", "Total Undervotes") == "0" &&
               Value("SELECT COUNT(*) FROM [WriteIn]") == "0";
    }

    testsupport::ElectionDatabase database;
    TempDir folder;
    std::vector<std::string> questions;
    int answer = IDOK;
};

}  // namespace

TEST(ResultsAccumulator, BoundaryKeyHashTakesOnlyTheLowBits) {
    EXPECT_EQ(HashKey(CBoundaryKey(1, 2, 3)), 262659u);
    EXPECT_EQ(HashKey(CBoundaryKey(0x1001, 2, 0x103)), 262659u);
}

TEST(ResultsAccumulator, FolderWithoutResultsFilesLeavesEveryCounterZero) {
    SmallFixture f;  // the small election starts with counts and write-in rows
    ASSERT_NE(f.Sum("BallotsCast", "Ballots Cast"), "0");
    EXPECT_TRUE(f.Accumulate());
    EXPECT_TRUE(f.AllZero());
    EXPECT_TRUE(f.questions.empty());
}

TEST(ResultsAccumulator, CountsVotesUndervotesBlanksAndWriteIns) {
    struct Case {
        const char* name;
        BallotSpec ballot;
        std::string governor1, mayor1, mayor2, mayorUnderBlank, governorUnderBlank;
        std::vector<std::string> writeIns;
    };
    const std::vector<Case> cases = {
        {"one of two choices in a two-choice issue: a vote and an undervote",
         BallotSpec(1, {1, 0, 0, 1, 0}), "1", "0", "1", "1/0/0", "0/0/0", {}},
        {"nothing selected: blank and no undervote", BallotSpec(1, {0, 0, 0, 0, 0}), "0", "0", "0", "0/1/0", "0/1/0", {}},
        {"two chosen in the two-choice issue", BallotSpec(1, {0, 1, 1, 1, 0}), "0", "1", "1", "0/0/0", "0/0/0", {}},
        {"a two-line write-in is one choice, its lines kept in one row",
         BallotSpec(1, {0, 0, 0, 0, 0}, {{"Ann", 1, 3, 0}, {"Lee", 1, 3, 1}}), "0", "0", "0", "1/0/0", "0/1/0", {"Ann Lee"}},
        {"two write-ins and no mark fill the two-choice issue",
         BallotSpec(1, {1, 0, 0, 0, 0}, {{"Ann", 1, 3, 0}, {"Bo", 1, 4, 0}}), "1", "0", "0", "0/0/0", "0/0/0", {"Ann", "Bo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFixture f;
        f.WriteFile("election.brs", {c.ballot});
        ASSERT_TRUE(f.Accumulate());
        EXPECT_TRUE(f.questions.empty()) << f.questions.front();
        EXPECT_EQ(f.Votes(300, 1), c.governor1);
        EXPECT_EQ(f.Votes(100, 1), c.mayor1);
        EXPECT_EQ(f.Votes(100, 2), c.mayor2);
        EXPECT_EQ(f.UnderBlank(100), c.mayorUnderBlank);
        EXPECT_EQ(f.UnderBlank(300), c.governorUnderBlank);
        EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"), "1");
        std::vector<std::vector<std::string>> expected;
        for (const auto& text : c.writeIns)
            expected.push_back({"1", "NULL", "100", "10", "101", "-1", text});
        EXPECT_EQ(f.Rows("SELECT * FROM [WriteIn] ORDER BY rowid"), expected);
        // Rows of other boundaries stay at the zero of the clearing.
        EXPECT_EQ(f.UnderBlank(100, 102), "0/0/0");
    }
}

TEST(ResultsAccumulator, ChallengedBallotCountsOnlyOnceAccepted) {
    SmallFixture f;
    f.WriteFile("election.brs", {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(1, {1, 0, 0, 0, 0}, {}, 3)});
    ASSERT_TRUE(f.Accumulate());
    EXPECT_EQ(f.Votes(300, 1), "1");
    EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"), "1");

    {  // The official accepts the challenged voter: flags 3 becomes 2.
        CBallotResultsFile file(ExampleHeader(), f.folder.folder(), "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        CBallotRecord ballot;
        file.ReadBallot(2, ballot, CRedundantRecordFile::mainCopy);
        ballot.flags = CBallotRecord::kChallenged;
        file.WriteBallotAt(2, ballot, CRedundantRecordFile::mainCopy);
    }
    ASSERT_TRUE(f.Accumulate());
    EXPECT_EQ(f.Votes(300, 1), "2");
    EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"), "2");
}

TEST(ResultsAccumulator, FailedFileAsksTheOfficialAndCancelLeavesEverythingZero) {
    CElectionHeader other = ExampleHeader();
    other.ElectionID = 99;
    struct Case {
        const char* name;
        std::vector<BallotSpec> ballots;
        CElectionHeader header;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"unknown ballot", {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(9, {1})}, ExampleHeader(), "Ballot 9 does not exits"},
        {"another election's file", {BallotSpec(1, {1, 0, 0, 0, 0})}, other, "Invalid file header - a.brs"},
        // No vote bits for the ballot's issues: the ballot adds nothing.
        {"cut-off vote bits", {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(1, {-1})}, ExampleHeader(), "Internal Error"},
        {"write-in of an issue the ballot lacks",
         {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(1, {1, 0, 0, 0, 0}, {{"X", 2, 0, 0}})},
         ExampleHeader(), "Internal Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int answer : {IDCANCEL, IDOK}) {
            SmallFixture f;
            f.answer = answer;
            f.WriteFile("a.brs", c.ballots, c.header);
            f.WriteFile("b.brs", {BallotSpec(1, {0, 0, 0, 1, 0})});
            EXPECT_EQ(f.Accumulate(), answer == IDOK);
            ASSERT_EQ(f.questions.size(), 1u);
            EXPECT_EQ(f.questions[0],
                      "Failed to accumulate results from file a.brs\nError: " + c.error + "\nDo you want to continue?");
            if (answer == IDCANCEL) {
                EXPECT_TRUE(f.AllZero());
                continue;
            }
            // OK: the good ballots before the failure and the next file count, the bad ballot not at all.
            const bool firstCounted = c.header.ElectionID == ExampleHeader().ElectionID;
            EXPECT_EQ(f.Votes(300, 1), firstCounted ? "1" : "0");
            EXPECT_EQ(f.Votes(100, 2), "1");
            EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"),
                      firstCounted ? "2" : "1");
            EXPECT_EQ(f.Value("SELECT COUNT(*) FROM [WriteIn]"), "0");
        }
    }
}

TEST(ResultsAccumulator, CheckInStationAddsRowsForWhatTheFilesHold) {
    SmallFixture f(ProgramVariant::CheckIn);
    f.WriteFile("election.brs",
                {BallotSpec(1, {1, 0, 0, 1, 0}, {{"Ann", 1, 3, 0}}), BallotSpec(3, {0}, {}, 0, 201)});
    ASSERT_TRUE(f.Accumulate());
    EXPECT_EQ(f.Rows("SELECT BallotID, Level1ID, Level2ID, Level3ID, BallotsCast FROM [Ballots Cast] ORDER BY BallotID"),
              (std::vector<std::vector<std::string>>{{"1", "10", "101", "-1", "1"}, {"3", "10", "201", "-1", "1"}}));
    EXPECT_EQ(f.Rows("SELECT IssueID, ConsiderationID, Level2ID, [Total Votes] FROM [Total Votes] ORDER BY IssueID"),
              (std::vector<std::vector<std::string>>{{"100", "2", "101", "1"}, {"300", "1", "101", "1"}}));
    EXPECT_EQ(f.Rows("SELECT IssueID, Level2ID, [Total Undervotes], [Total Overvotes], [Total Blankvotes] "
                     "FROM [Total Undervotes] ORDER BY IssueID, Level2ID"),
              (std::vector<std::vector<std::string>>{
                  {"100", "101", "0", "0", "0"}, {"300", "101", "0", "0", "0"}, {"300", "201", "0", "0", "1"}}));
    EXPECT_EQ(f.Value("SELECT WriteInText FROM [WriteIn]"), "Ann");
}
