/*
 * Runs CResultsAccumulator over results files written by each test and checks the totals tables it
 * leaves in the election database. Most tests build a SmallFixture, describe ballots as BallotSpec
 * values, let WriteFile turn them into records through MakeBallot, call Accumulate, and then read
 * the tables with SQL. The files must be written before the run, because a run counts what the
 * folder holds at that moment. The fixture also answers the accumulator's questions and keeps
 * their text, so a test can tell a clean run from one that asked. The last test does without the
 * fixture: it builds a full sample election and compares every table row with totals counted
 * independently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <tuple>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "ElectionDatabaseFixture.h"
#include "QueryRows.h"
#include "RecordTestSupport.h"
#include "SmallElection.h"
#include "TestSupport.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "election/SummaryBallotsCastSet.h"
#include "election/TotalsRows.h"
#include "election/SummaryConsVotesSet.h"
#include "election/SummaryIssueVotesSet.h"
#include "election/WriteInSet.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/ui/ElectionDoc.h"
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
    // Bits follow the ballot's issue order, then the choice order. For ballot 1, {1, 0, 0, 1, 0}
    // marks Governor 1 and Mayor 2. The single value -1 asks MakeBallot for a ballot with no vote
    // bytes.
    BallotSpec(int ballotId, std::vector<int> bits, std::vector<CBallotWriteIn> writeIns = {}, int flags = 0,
               int level2 = 101)
        : ballotId(ballotId), bits(std::move(bits)), writeIns(std::move(writeIns)), flags(flags), level2(level2) {}
    int ballotId;
    std::vector<int> bits;
    std::vector<CBallotWriteIn> writeIns;
    int flags;
    int level2;
};

// Level1ID is fixed at 10 and Level3ID at -1, so even a ballot with level2 201 is recorded under
// 10/201. Any nonzero flags also give the ballot a voter number and name, as a challenged ballot
// has.
CBallotRecord MakeBallot(const BallotSpec& spec) {
    CBallotRecord ballot;
    ballot.Init(spec.ballotId, 10, spec.level2, -1, 0, spec.flags, spec.flags ? 4321 : 0,
                spec.flags ? "\"Doe\" \"Jane\"" : "");
    if (spec.bits == std::vector<int>{-1})
        ballot.voteBits.clear();  // a damaged ballot without vote bytes
    // The -1 marker is skipped here, so the cleared vote bytes stay empty.
    for (int bit : spec.bits)
        if (bit >= 0)
            ballot.AppendVoteBit(bit != 0);
    // The issue index is the position in this ballot's own issue list, not an IssueID. In {"Ann",
    // 1, 3, 0} on ballot 1, index 1 is Mayor, slot 3 is the first place after its three
    // candidates, and 0 is the first line.
    for (const auto& w : spec.writeIns)
        ballot.AddWriteIn(w.text, w.issueIndex, w.slot, w.line);
    return ballot;
}

// The small election in a database, an election folder for results files and
// the official's answers.
class SmallFixture {
public:
    // Issue 100 is Mayor. With two selections allowed, one ballot can show a vote and an undervote
    // in the same issue, while Governor (issue 300) stays at one.
    explicit SmallFixture(ProgramVariant variant = ProgramVariant::Terminal) : database(variant) {
        testsupport::InsertSmallElection(*database.db());
        database.db()->Execute("UPDATE [Issue] SET [MaxSelections] = 2 WHERE [IssueID] = 100");
    }

    // A header other than the default makes a file that does not belong to the election Accumulate
    // runs with, since that method passes ExampleHeader() whatever the file was written with.
    void WriteFile(const std::string& name, const std::vector<BallotSpec>& ballots,
                   const CElectionHeader& header = ExampleHeader()) {
        CBallotResultsFile file(header, folder.folder(), "");
        file.Open(CRedundantRecordFile::modeCreateFile, name);
        for (const auto& spec : ballots) {
            CBallotRecord ballot = MakeBallot(spec);
            file.AppendBallot(ballot);
        }
    }

    // Each call makes a new accumulator, so nothing carries over between runs except the database
    // and the folder. The answer is read when the question comes, so a test may set it at any time
    // before the call. IDOK goes on with the next file, and IDCANCEL makes the run return false.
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
        return testsupport::QueryRows(database.db()->Handle(), sql);
    }
    // "no row" keeps a missing row apart from a row that holds 0, which matters because the
    // terminal keeps zero rows and the check-in station adds rows only as needed.
    std::string Value(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() ? "no row" : rows[0][0];
    }
    // The votes of a choice at 10/101/-1; "under/blank/over" of an issue there.
    std::string Votes(int issue, int choice) {
        return Value("SELECT [Total Votes] FROM [Total Votes] WHERE IssueID = " + std::to_string(issue) +
                     " AND ConsiderationID = " + std::to_string(choice) + " AND Level2ID = 101");
    }
    // The text is in the order undervotes, blanks, overvotes: "1/0/0" is one undervote and "0/0/1"
    // one overvoted ballot.
    std::string UnderBlank(int issue, int level2 = 101) {
        auto rows = Rows("SELECT [Total Undervotes], [Total Blankvotes], [Total Overvotes] FROM [Total Undervotes] "
                         "WHERE IssueID = " + std::to_string(issue) + " AND Level2ID = " + std::to_string(level2));
        return rows.empty() ? "no row" : rows[0][0] + "/" + rows[0][1] + "/" + rows[0][2];
    }
    // SUM over a table without rows is NULL in SQL. COALESCE turns that into 0, so an empty table
    // and a table of zeros read alike.
    std::string Sum(const std::string& column, const std::string& table) {
        return Value("SELECT COALESCE(SUM([" + column + "]), 0) FROM [" + table + "]");
    }
    // The counter tables may keep their rows as long as the sums are 0, but write-ins have no zero
    // state, so that table must be empty.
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

// 262659 is 1 * 262144 + 2 * 256 + 3. The second key differs from the first by 0x1000 in the first
// level and 0x100 in the third, and both bits drop out. Different keys can therefore share a hash,
// and only comparing the keys themselves tells them apart.
TEST(ResultsAccumulator, BoundaryKeyHashTakesOnlyTheLowBits) {
    EXPECT_EQ(HashKey(CBoundaryKey(1, 2, 3)), 262659u);
    EXPECT_EQ(HashKey(CBoundaryKey(0x1001, 2, 0x103)), 262659u);
}

TEST(ResultsAccumulator, FolderWithoutResultsFilesLeavesEveryCounterZero) {
    SmallFixture f;  // the small election starts with counts and write-in rows
    // Without this check the zeros below would prove nothing: the tables must start with counts
    // for the run to have cleared them.
    ASSERT_NE(f.Sum("BallotsCast", "Ballots Cast"), "0");
    EXPECT_TRUE(f.Accumulate());
    EXPECT_TRUE(f.AllZero());
    EXPECT_TRUE(f.questions.empty());
}

// Every case gets its own fixture, so no count leaks from one case into the next. The expected
// strings use the form of UnderBlank. An issue is either blank, overvoted, or counted with its
// undervotes: one mark of two in Mayor gives "1/0/0", none gives "0/1/0" and three give "0/0/1".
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
        // More choices than the issue allows: one overvote there and nothing
        // else (no vote, row, undervote or blank); the other issue counts.
        {"three marks in a vote-for-two issue", BallotSpec(1, {1, 0, 1, 1, 1}), "1", "0", "0", "0/0/1", "0/0/0", {}},
        {"a mark and a write-in in a vote-for-one issue", BallotSpec(1, {0, 1, 1, 0, 0}, {{"Ann", 0, 2, 0}}), "0", "1",
         "0", "1/0/0", "0/0/1", {}},
        {"two marks and a two-line write-in in a vote-for-two issue",
         BallotSpec(1, {0, 0, 1, 1, 0}, {{"Ann", 1, 3, 0}, {"Lee", 1, 3, 1}}), "0", "0", "0", "0/0/1", "0/1/0", {}},
    };
    int seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The encoded ballot is also handed on as a fuzzing seed, named ballot1, ballot2 and so on
        // in the order of the cases. Adding a case in the middle renames the seeds after it.
        CByteArray payload;
        MakeBallot(c.ballot).Encode(payload);
        testsupport::SaveFuzzSeed("accumulate", "ballot" + std::to_string(++seed),
                                  std::string(payload.begin(), payload.end()));
        SmallFixture f;
        f.WriteFile("election.brs", {c.ballot});
        ASSERT_TRUE(f.Accumulate());
        // The message after << is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(f.questions.empty()) << f.questions.front();
        EXPECT_EQ(f.Votes(300, 1), c.governor1);
        EXPECT_EQ(f.Votes(100, 1), c.mayor1);
        EXPECT_EQ(f.Votes(100, 2), c.mayor2);
        EXPECT_EQ(f.UnderBlank(100), c.mayorUnderBlank);
        EXPECT_EQ(f.UnderBlank(300), c.governorUnderBlank);
        EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"), "1");
        // One row is expected for each write-in, not for each line: "Ann" and "Lee" in the same
        // slot become "Ann Lee", joined by a space. The second column is expected to be NULL.
        // Ordering by rowid compares the rows in the order they were inserted.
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
    // Both ballots mark Governor 1 and differ only in the flags. With flags 3 the second one is
    // left out of the votes and also out of the ballots cast.
    f.WriteFile("election.brs", {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(1, {1, 0, 0, 0, 0}, {}, 3)});
    ASSERT_TRUE(f.Accumulate());
    EXPECT_EQ(f.Votes(300, 1), "1");
    EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"), "1");

    {  // The official accepts the challenged voter: flags 3 becomes 2.
        // The inner scope destroys the file object before the next run reads the folder. Record 2
        // is the second ballot appended, and only its flags change; its votes are written back as
        // they were.
        CBallotResultsFile file(ExampleHeader(), f.folder.folder(), "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        CBallotRecord ballot;
        file.ReadBallot(2, ballot, CRedundantRecordFile::mainCopy);
        ballot.flags = CBallotRecord::kChallenged;
        file.WriteBallotAt(2, ballot, CRedundantRecordFile::mainCopy);
    }
    // The expected count is 2, not 3: the second run counts both ballots from zero instead of
    // adding them to the 1 left by the first.
    ASSERT_TRUE(f.Accumulate());
    EXPECT_EQ(f.Votes(300, 1), "2");
    EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"), "2");
}

// Each case spoils a.brs in one way and leaves b.brs good, then runs with both answers. Where the
// header is valid, the first ballot of a.brs is good too, which shows that a failure stops the
// file at the bad ballot and does not take back those before it.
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
        // Governor has two choices and one write-in place: slots 0 to 2.
        {"write-in past its issue's places",
         {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(1, {1, 0, 0, 0, 0}, {{"X", 0, 3, 0}})},
         ExampleHeader(), "Internal Error"},
        // Slot 1 is the second candidate's: the upload would count it as a vote for him.
        {"write-in on a candidate's position",
         {BallotSpec(1, {1, 0, 0, 0, 0}), BallotSpec(1, {0, 0, 0, 0, 0}, {{"X", 0, 1, 0}})},
         ExampleHeader(), "Internal Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int answer : {IDCANCEL, IDOK}) {
            // A new fixture for each answer starts again from nonzero counts, so the zeros after a
            // cancel must come from that run.
            SmallFixture f;
            f.answer = answer;
            f.WriteFile("a.brs", c.ballots, c.header);
            f.WriteFile("b.brs", {BallotSpec(1, {0, 0, 0, 1, 0})});
            EXPECT_EQ(f.Accumulate(), answer == IDOK);
            // One question means that b.brs raised none of its own. The ASSERT also stops the test
            // before questions[0] would read an empty list.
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
            // 2 is the good ballot of a.brs plus the one of b.brs. Counting the bad ballot as well
            // would give 3.
            EXPECT_EQ(f.Value("SELECT [BallotsCast] FROM [Ballots Cast] WHERE BallotID = 1 AND Level2ID = 101"),
                      firstCounted ? "2" : "1");
            EXPECT_EQ(f.Value("SELECT COUNT(*) FROM [WriteIn]"), "0");
        }
    }
}

// The terminal's run reads its tables' rows while it reads the files, then
// writes what changed. Another connection's write in between must not be
// lost under rows read before it: they no longer stand, and are read again.
TEST(ResultsAccumulator, RowsReadAheadGiveWayToAnotherConnectionsWrite) {
    SmallFixture f;
    // A plain SQLite connection to the same database file stands in for another program. Its busy
    // timeout makes a write wait up to ten seconds for a lock instead of failing at once.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(f.database.path().c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 10000);
    // Writes 99 to both Governor choices, a value the ballots here cannot produce, so any 99 left
    // over shows up in the checks.
    auto writeAside = [&] {
        ASSERT_EQ(sqlite3_exec(other, "UPDATE [Total Votes] SET [Total Votes] = 99 WHERE IssueID = 300", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    };
    // The first half tests IsCurrent alone: rows just read are current, and a single write through
    // the other connection ends that.
    const CTotalsRows rows = CTotalsRows::Read(*f.database.db());
    EXPECT_TRUE(rows.IsCurrent(*f.database.db()));
    writeAside();
    EXPECT_FALSE(rows.IsCurrent(*f.database.db()));

    // The tables hold the files' counts; then a run during which, while the
    // official is asked about a file that fails, the other connection writes
    // (after the rows read ahead, or between their tables: it waits for
    // their reading). Rows read before that write would say nothing changed.
    CElectionHeader other99 = ExampleHeader();
    other99.ElectionID = 99;
    f.WriteFile("a.brs", {BallotSpec(1, {1, 0, 0, 0, 0})}, other99);
    f.WriteFile("b.brs", {BallotSpec(1, {1, 0, 0, 1, 0})});
    // This run uses the fixture's own callback, so nothing is written aside. It leaves Governor 1
    // at 1, the same count the next run will reach.
    ASSERT_TRUE(f.Accumulate());
    // The question about a.brs comes in the middle of the run, and the callback uses that moment
    // to write. Against rows read earlier, the count of 1 would look unchanged and be skipped,
    // leaving 99 in the table.
    CResultsAccumulator accumulator(*f.database.db(), ExampleHeader(), f.folder.folder(), [&](const std::string&, int) {
        writeAside();
        return IDOK;
    });
    ASSERT_TRUE(accumulator.Accumulate());
    // Both choices are checked because they return in different ways: choice 1 to its count of 1,
    // choice 2 to 0 although no ballot marked it.
    EXPECT_EQ(f.Votes(300, 1), "1");
    EXPECT_EQ(f.Value("SELECT [Total Votes] FROM [Total Votes] WHERE IssueID = 300 AND ConsiderationID = 2"), "0");
    sqlite3_close(other);
}

// The totals are written at the end of the run; when that write fails, the
// run's partial writes are undone and the tables are left cleared, never with
// an earlier run's counts.
TEST(ResultsAccumulator, AFailedWriteLeavesTheTablesCleared) {
    SmallFixture f;  // the small election starts with counts and write-in rows
    f.WriteFile("election.brs", {BallotSpec(1, {1, 0, 0, 1, 0}, {{"Ann", 1, 3, 0}})});
    // The trigger is created after the small election's write-in rows are in place, so it affects
    // only inserts made by the run. The ballot carries a write-in to make sure such an insert
    // happens.
    f.database.db()->Execute(
        "CREATE TRIGGER [No Write-Ins] BEFORE INSERT ON [WriteIn] BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The failed write reaches the caller as an exception. It is not put to the official as a
    // question, as a bad results file is.
    EXPECT_THROW(f.Accumulate(), CException);
    EXPECT_TRUE(f.AllZero());
}

// Here the rows themselves are checked, not just their values. A vote row appears only for a
// choice that got a vote, while an undervote row appears for each issue on a counted ballot, even
// at 0/0/0: Mayor at 101 has a mark and a write-in, which fill its two selections.
TEST(ResultsAccumulator, CheckInStationAddsRowsForWhatTheFilesHold) {
    SmallFixture f(ProgramVariant::CheckIn);
    f.WriteFile("election.brs",
                {BallotSpec(1, {1, 0, 0, 1, 0}, {{"Ann", 1, 3, 0}}), BallotSpec(3, {0}, {}, 0, 201)});
    ASSERT_TRUE(f.Accumulate());
    EXPECT_EQ(f.Rows("SELECT BallotID, Level1ID, Level2ID, Level3ID, BallotsCast FROM [Ballots Cast] ORDER BY BallotID"),
              (std::vector<std::vector<std::string>>{{"1", "10", "101", "-1", "1"}, {"3", "10", "201", "-1", "1"}}));
    EXPECT_EQ(f.Rows("SELECT IssueID, ConsiderationID, Level2ID, [Total Votes] FROM [Total Votes] ORDER BY IssueID"),
              (std::vector<std::vector<std::string>>{{"100", "2", "101", "1"}, {"300", "1", "101", "1"}}));
    // Overvotes come before blanks in this query, unlike in UnderBlank. The last row, "0", "0",
    // "1", is therefore the blank Governor on ballot 3.
    EXPECT_EQ(f.Rows("SELECT IssueID, Level2ID, [Total Undervotes], [Total Overvotes], [Total Blankvotes] "
                     "FROM [Total Undervotes] ORDER BY IssueID, Level2ID"),
              (std::vector<std::vector<std::string>>{
                  {"100", "101", "0", "0", "0"}, {"300", "101", "0", "0", "0"}, {"300", "201", "0", "0", "1"}}));
    EXPECT_EQ(f.Value("SELECT WriteInText FROM [WriteIn]"), "Ann");
}

namespace {

// What the summary queries and the write-in list read back from the totals
// tables for levels, without the issues and choices that count nothing.
CTotalsSummary SummaryFromTables(CDaoDatabase& db, const CReportLevels& levels) {
    CTotalsSummary summary;
    {
        CSummaryIssueVotesSet set(&db);
        set.OpenForIssue(-1, levels.level1, levels.level2, levels.level3);
        // The issue entry is assigned, not added to, so this relies on one result row for each
        // issue. Votes and ballots are added up and may arrive in several rows. The four values
        // are positional: undervotes, overvotes, blanks, write-in count.
        for (; !set.IsEOF(); set.MoveNext())
            summary.issues[set.m_IssueID] = {set.m_SumOfTotal_Undervotes, set.m_SumOfTotal_Overvotes,
                                             set.m_SumOfTotal_Blankvotes, set.m_CountOfWriteInText};
    }
    {
        CSummaryConsVotesSet set(&db);
        set.OpenForConsideration(-1, -1, levels.level1, levels.level2, levels.level3);
        for (; !set.IsEOF(); set.MoveNext())
            summary.votes[{set.m_IssueID, set.m_ConsiderationID}] += set.m_SumOfTotal_Votes;
    }
    {
        CSummaryBallotsCastSet set(&db);
        set.OpenForBallot(-1, levels.level1, levels.level2, levels.level3);
        for (; !set.IsEOF(); set.MoveNext())
            summary.ballotsCounted += set.m_SumOfBallotsCast;
    }
    {
        CWriteInSet set(&db);
        set.OpenForBoundary(-1, levels.level1, levels.level2, levels.level3);
        for (; !set.IsEOF(); set.MoveNext())
            summary.writeInNames[set.m_IssueID].push_back(set.m_WriteInText);
    }
    return summary;
}

// A table may hold a row of zeros where the accumulator's summary has no entry, or the other way
// round. Both mean that nothing was counted, so both sides are stripped before they are compared.
// The argument is taken by value, and the caller's summary stays as it was.
CTotalsSummary WithoutZeros(CTotalsSummary summary) {
    std::erase_if(summary.issues, [](const auto& i) { return i.second == CTotalsSummary::Issue{}; });
    std::erase_if(summary.votes, [](const auto& v) { return v.second == 0; });
    std::erase_if(summary.writeInNames, [](const auto& w) { return w.second.empty(); });
    return summary;
}

}  // namespace

// The report takes its counts from the run that wrote the tables: they are
// what the summary queries read back, rows missing, doubled and of other
// boundaries included, for every choice of levels.
TEST(ResultsAccumulator, SummaryIsWhatTheSummaryQueriesReadBack) {
    for (ProgramVariant variant : {ProgramVariant::Terminal, ProgramVariant::CheckIn}) {
        SCOPED_TRACE(variant == ProgramVariant::Terminal ? "terminal" : "check-in station");
        SmallFixture f(variant);
        // A second row for one choice and one issue of 10/101, and none for
        // Governor at 10/102.
        f.database.db()->Execute("INSERT INTO [Total Votes] VALUES (100, 2, 10, 101, -1, 7)");
        // In this table the levels come before the issue, while [Total Votes] starts with issue
        // and choice. INSERT without column names depends on that order.
        f.database.db()->Execute("INSERT INTO [Total Undervotes] VALUES (10, 101, -1, 100, 0, 0, 0)");
        // The ballots cover an overvote, a two-line write-in, both Mayor write-in places, and
        // flags 3 (not counted) beside flags 2 (counted). On ballot 2 Mayor comes first, so Cy's
        // issue index is 0 where ballot 1 uses 1. Spreading them over two files makes the summary
        // span files.
        f.WriteFile("a.brs", {BallotSpec(1, {1, 0, 0, 1, 0}, {{"Ann", 1, 3, 0}, {"Lee", 1, 3, 1}}),
                              BallotSpec(1, {0, 0, 1, 1, 1}), BallotSpec(1, {0, 1, 0, 0, 0}, {{"Bo", 1, 4, 0}}, 0, 102),
                              BallotSpec(2, {0, 1, 0, 1}, {{"Cy", 0, 3, 0}}), BallotSpec(3, {1}, {}, 0, 201),
                              BallotSpec(1, {1, 0, 1, 0, 0}, {}, 3)});
        f.WriteFile("b.brs", {BallotSpec(1, {0, 1, 0, 0, 1}, {{"Di", 1, 3, 0}}, 2),
                              BallotSpec(1, {0, 0, 0, 0, 0}, {}, 0, 102)});
        CResultsAccumulator accumulator(*f.database.db(), ExampleHeader(), f.folder.folder(),
                                        [](const std::string&, int) { return IDOK; });
        ASSERT_TRUE(accumulator.Accumulate());
        // The choices run from no limit to a full boundary. Some match none of these ballots: they
        // all have Level1ID 10 and Level3ID -1, so 20/201, 10/101/5 and level 30 test an empty
        // selection. -1/101 limits the second level without the first.
        const CReportLevels choices[] = {{-1, -1, -1}, {10, -1, -1}, {10, 101, -1}, {10, 102, -1}, {20, 201, -1},
                                         {10, 101, 5}, {-1, 101, -1}, {30, -1, -1}};
        for (const CReportLevels& levels : choices) {
            SCOPED_TRACE(std::to_string(levels.level1) + "/" + std::to_string(levels.level2) + "/" +
                         std::to_string(levels.level3));
            const CTotalsSummary fromTables = WithoutZeros(SummaryFromTables(*f.database.db(), levels));
            EXPECT_EQ(WithoutZeros(accumulator.Summary(levels)), fromTables);
            // Two empty summaries would also be equal. Requiring write-in names in the unlimited
            // case shows that the comparison had something to compare.
            if (levels.level1 == -1 && levels.level2 == -1) {
                EXPECT_GT(fromTables.writeInNames.size(), 0u);
            }
        }
    }
}

namespace {

using Boundary = std::tuple<int, int, int>;  // Level1ID, Level2ID, Level3ID

// Totals of a set of ballots, counted from the election's description alone.
struct ExpectedTotals {
    std::map<std::tuple<int, int, int, int>, int> ballotsCast;             // ballot, levels
    std::map<std::tuple<int, int, int, int, int>, int> votes;              // issue, choice, levels
    std::map<std::tuple<int, int, int, int>, std::pair<int, int>> issues;  // issue, levels: under, blank
    std::vector<std::vector<std::string>> writeIns;                        // ballot, issue, levels, text
};

}  // namespace

// The general sample election built by Build Election, a few hundred ballots
// over two results files, and the totals checked row by row.
TEST(ResultsAccumulator, SampleElectionTotalsMatchTheBallotsCast) {
    testsupport::ScopedRegistryRoot registry;
    TempDir system, media, electionFolder;
    const fs::path installed = fs::path(MARVESSA_BINARY_DIR) / "system";
    // The build works on copies in temporary folders, so the installed files stay unchanged.
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(installed / name, system / name);
    std::vector<std::string> boxes;
    // Message boxes are collected and answered with OK, so the build cannot stop and wait for a
    // user. The lambda refers to the local boxes, which is why the presenter is reset once the
    // build is done.
    SetMessageBoxPresenter([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });
    CElectionDoc doc;
    doc.SetSystemFolder(system.folder());
    doc.SetMediaFolder(media.folder());
    doc.SetElectionFolder(electionFolder.folder());
    // The same description feeds both the download file that the build reads and the expected
    // totals below. The totals are thus checked against the source, not against what the build
    // made of it.
    const electiongen::Election e =
        electiongen::LoadDescription(testsupport::SourcePath("tools/elections/general.json").string());
    electiongen::WriteDownloadFile((media / "election.dld").string(), e, 3);
    {
        CBuildElectionDlg build(doc);
        ASSERT_EQ(build.DoModal(), IDOK);
    }
    SetMessageBoxPresenter({});
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    // The results files and the accumulator both use the header of the election just built. A
    // header of another election would make each file fail.
    CElectionHeader header;
    ASSERT_TRUE(doc.ReadElectionHeader(header));

    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace::SetSystemDB((system / "Tessaly.MDW").string());
    CDaoWorkspace workspace;
    workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
    workspace.Append();
    CDaoDatabase database(&workspace);
    database.Open(electionFolder.folder() + "election.mdb");
    // Each value goes through std::stoi, which throws on NULL or other text, so this helper suits
    // integer columns only. The write-in texts are read with QueryRows instead.
    auto rows = [&](const std::string& sql) {
        std::vector<std::vector<int>> result;
        for (const auto& row : testsupport::QueryRows(database.Handle(), sql)) {
            result.emplace_back();
            for (const auto& value : row)
                result.back().push_back(std::stoi(value));
        }
        return result;
    };

    // The ballots: random marks within each issue's MaxSelections, sometimes
    // a write-in of one or two lines, and a challenged voter's ballot that
    // must not count.
    std::map<int, const electiongen::Contest*> contests;
    for (const auto& contest : e.contests)
        contests[contest.issueId] = &contest;
    std::map<int, const electiongen::Ballot*> ballotsById;
    for (const auto& ballot : e.ballots)
        ballotsById[ballot.ballotId] = &ballot;
    // The seed is fixed and the standard defines the output of mt19937, so a failure can be
    // repeated. Taking remainders avoids the standard distributions, whose results differ between
    // libraries.
    std::mt19937 random(2026);
    ExpectedTotals expected;
    std::vector<CBallotRecord> cast;
    int writeInNumber = 0;
    // Each ballot and boundary pair in the built table is cast four times, and the fourth copy is
    // the challenged one. Three of every four ballots must therefore count.
    for (const auto& row : rows("SELECT DISTINCT BallotID, Level1ID, Level2ID, Level3ID FROM [Ballots Cast]")) {
        const int ballotId = row[0], l1 = row[1], l2 = row[2], l3 = row[3];
        for (int copy = 0; copy < 4; ++copy) {
            const bool challenged = copy == 3;
            CBallotRecord ballot;
            ballot.Init(ballotId, l1, l2, l3, 0, challenged ? 3 : 0, challenged ? 77 : 0, challenged ? "\"X\"" : "");
            if (!challenged)
                ++expected.ballotsCast[{ballotId, l1, l2, l3}];
            const auto& issues = ballotsById.at(ballotId)->issues;
            for (std::size_t index = 0; index < issues.size(); ++index) {
                const electiongen::Contest& contest = *contests.at(issues[index].issueId);
                // Write-in places are kept apart because they get no vote bit. The candidates are
                // sorted by id, since the bits must be appended in that order for bit c to mean
                // candidates[c].
                std::vector<int> candidates;
                bool canWriteIn = false;
                for (const auto& choice : contest.choices) {
                    if (choice.writeIn == 1)
                        canWriteIn = true;
                    else
                        candidates.push_back(choice.considerationId);
                }
                std::sort(candidates.begin(), candidates.end());
                const int most = contest.maxSelections;
                // The range is 0 to most: with two selections allowed, wanted is 0, 1 or 2. A
                // write-in uses up one of them, so marks and write-in together never pass the
                // limit.
                int wanted = static_cast<int>(random() % static_cast<unsigned>(most + 1));
                const bool writeIn = canWriteIn && wanted > 0 && random() % 3 == 0;
                int marks = writeIn ? wanted - 1 : wanted;
                std::vector<bool> bits(candidates.size(), false);
                // The limit of 100 tries ends the loop when there are fewer candidates than marks
                // wanted. Some marks may then be left over, so choices is counted from the bits
                // actually set, not from wanted.
                for (int tries = 0; marks > 0 && tries < 100; ++tries) {
                    const std::size_t pick = random() % candidates.size();
                    if (!bits[pick]) {
                        bits[pick] = true;
                        --marks;
                    }
                }
                int choices = 0;
                // Each candidate gets a bit, marked or not, on challenged ballots too: leaving one
                // out would shift the bits of all later candidates.
                for (std::size_t c = 0; c < candidates.size(); ++c) {
                    ballot.AppendVoteBit(bits[c]);
                    if (bits[c] && !challenged) {
                        ++expected.votes[{contest.issueId, candidates[c], l1, l2, l3}];
                        ++choices;
                    }
                }
                if (writeIn) {
                    // The running number makes each text unique, and even numbers get a second
                    // line. The slot equals the number of candidates, the first position after
                    // them: slot 3 for three candidates. The expected text joins the lines with a
                    // space, as in "Write-in 2 second line".
                    const std::string first = "Write-in " + std::to_string(++writeInNumber);
                    const bool twoLines = writeInNumber % 2 == 0;
                    ballot.AddWriteIn(first, static_cast<int>(index), static_cast<std::uint8_t>(candidates.size()), 0);
                    if (twoLines)
                        ballot.AddWriteIn("second line", static_cast<int>(index),
                                          static_cast<std::uint8_t>(candidates.size()), 1);
                    if (!challenged) {
                        ++choices;
                        expected.writeIns.push_back({std::to_string(ballotId), std::to_string(contest.issueId),
                                                     std::to_string(l1), std::to_string(l2), std::to_string(l3),
                                                     twoLines ? first + " second line" : first});
                    }
                }
                if (challenged)
                    continue;
                // The lookup creates a zero entry for a new issue and boundary. A blank issue adds
                // no undervotes; otherwise the unused selections are added, so one choice of two
                // adds 1.
                auto& [under, blank] = expected.issues[{contest.issueId, l1, l2, l3}];
                if (choices == 0)
                    ++blank;
                else
                    under += most - choices;
            }
            cast.push_back(ballot);
        }
    }
    // At least five write-ins must have been drawn. That includes numbers 2 and 4, which have two
    // lines.
    ASSERT_GT(writeInNumber, 4);
    // Even positions go to election.brs and odd ones to the other file. As the copies come in
    // fours, each boundary has two counted ballots in the first file and one in the second, plus
    // the challenged one, so its total of 3 is right only if the files are added together.
    for (const char* name : {"election.brs", "VC1 CB1 DL3.brs"}) {
        CBallotResultsFile file(header, electionFolder.folder(), "");
        file.Open(CRedundantRecordFile::modeCreateFile, name);
        for (std::size_t i = name[0] == 'e' ? 0 : 1; i < cast.size(); i += 2)
            file.AppendBallot(cast[i]);
    }

    std::vector<std::string> questions;
    // The answer is IDCANCEL, so a file that fails ends the run with false instead of being passed
    // over with some of its ballots missing.
    CResultsAccumulator accumulator(database, header, electionFolder.folder(), [&](const std::string& text, int) {
        questions.push_back(text);
        return IDCANCEL;
    });
    ASSERT_TRUE(accumulator.Accumulate());
    EXPECT_TRUE(questions.empty()) << questions.front();

    // The loop compares only rows that exist. The grand total catches a row that is missing from
    // the table, which the loop could not see. The votes below are checked in the same two ways.
    long checked = 0;
    for (const auto& r : rows("SELECT BallotID, Level1ID, Level2ID, Level3ID, BallotsCast FROM [Ballots Cast]")) {
        auto it = expected.ballotsCast.find({r[0], r[1], r[2], r[3]});
        EXPECT_EQ(r[4], it == expected.ballotsCast.end() ? 0 : it->second) << r[0] << " " << r[2];
        checked += r[4];
    }
    EXPECT_EQ(checked, static_cast<long>(cast.size() / 4 * 3));
    long votes = 0, expectedVotes = 0;
    for (const auto& [key, count] : expected.votes)
        expectedVotes += count;
    for (const auto& r :
         rows("SELECT IssueID, ConsiderationID, Level1ID, Level2ID, Level3ID, [Total Votes] FROM [Total Votes]")) {
        auto it = expected.votes.find({r[0], r[1], r[2], r[3], r[4]});
        EXPECT_EQ(r[5], it == expected.votes.end() ? 0 : it->second) << r[0] << "/" << r[1] << " at " << r[3];
        votes += r[5];
    }
    EXPECT_EQ(votes, expectedVotes);
    for (const auto& r : rows("SELECT IssueID, Level1ID, Level2ID, Level3ID, [Total Undervotes], [Total Blankvotes], "
                              "[Total Overvotes] FROM [Total Undervotes]")) {
        auto it = expected.issues.find({r[0], r[1], r[2], r[3]});
        // An issue and boundary without a counted ballot must show zero undervotes and blanks.
        // Overvotes must be zero in every row, since no generated ballot exceeds its limit.
        const std::pair<int, int> want = it == expected.issues.end() ? std::pair<int, int>{0, 0} : it->second;
        EXPECT_EQ(std::make_pair(r[4], r[5]), want) << r[0] << " at " << r[2];
        EXPECT_EQ(r[6], 0);
    }
    auto writeIns = testsupport::QueryRows(
        database.Handle(), "SELECT BallotID, IssueID, Level1ID, Level2ID, Level3ID, WriteInText FROM [WriteIn]");
    // The query sets no order, and the expected rows follow the order of casting, so both lists
    // are sorted before they are compared.
    std::sort(writeIns.begin(), writeIns.end());
    std::sort(expected.writeIns.begin(), expected.writeIns.end());
    EXPECT_EQ(writeIns, expected.writeIns);
    database.Close();
    workspace.Close();
}
