// The database layer on a small database of its own: workgroup check, field
// binding of every column type, writing, moving, filters with bound values,
// saved queries with parameters, and the errors callers see.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "TestSupport.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoException.h"
#include "platform/DaoRecordset.h"
#include "platform/DaoWorkgroup.h"
#include "platform/DaoWorkspace.h"
#include "platform/SqlFunction.h"

namespace {

using testsupport::TempDir;

// Uses a connection of its own, so the tests can prepare and alter the file without going through
// the database layer. The error text is copied before sqlite3_free releases it, and the connection
// is closed before the result is asserted, because a failing ASSERT returns at once.
void RawExec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Gives the first column of the first row as text, whatever its stored type, so an integer -1
// arrives as "-1". No row and a NULL both give an empty string.
std::string RawScalar(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::string value;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Binds one member to each column of the sample table but Extra, which the round-trip test uses to
// see that an unbound column stays NULL.
class CSampleSet : public CDaoRecordset {
public:
    using CDaoRecordset::CDaoRecordset;
    std::int32_t m_Id = 0;
    std::int16_t m_Small = 0;
    std::uint8_t m_Tiny = 0;
    std::int32_t m_Flag = 0;
    CDaoDateTime m_When;
    std::string m_Name;
    std::vector<std::uint8_t> m_Bytes;
    std::vector<std::uint8_t> m_Blob;
    // Some tests change this before Open to aim the same fields at a view or at a table that does
    // not exist.
    std::string m_source = "[Sample Rows]";

    std::string GetDefaultSQL() override { return m_source; }
    void DoFieldExchange(CDaoFieldExchange& fx) override {
        fx.Long("[Id]", m_Id);
        fx.Short("[Small]", m_Small);
        fx.Byte("[Tiny]", m_Tiny);
        fx.Bool("[Flag]", m_Flag);
        fx.DateTime("[When]", m_When);
        fx.Text("[Name]", m_Name);
        // The 16 is the room set aside at first and no limit: a value of 40 bytes round-trips
        // whole.
        fx.Binary("[Bytes]", m_Bytes, 16);
        fx.LongBinary("[Blob]", m_Blob);
    }
};

// Runs the saved query instead of a table, so its SQL, order and table to add to come from the
// MSysQueryDefs row.
class CByNameSet : public CDaoRecordset {
public:
    using CDaoRecordset::CDaoRecordset;
    std::int32_t m_Id = 0;
    std::string m_Name;
    std::string m_NameParam;
    bool m_bindParam = true;
    std::string GetDefaultSQL() override { return "[Rows By Name]"; }
    void DoFieldExchange(CDaoFieldExchange& fx) override {
        fx.Long("[Id]", m_Id);
        fx.Text("[Name]", m_Name);
        // From here on the exchange calls name parameters of the query instead of columns, so this
        // has to follow the column calls.
        fx.SetFieldType(CDaoFieldExchange::param);
        // When false, the query's :NameParam gets no value and Open fails with
        // daoTooFewParameters.
        if (m_bindParam)
            fx.Text("NameParam", m_NameParam);
    }
};

class DaoTest : public ::testing::Test {
protected:
    // The order matters: Create checks the account against the workgroup file, so that file must
    // be written and made current first, and Open needs an open workspace.
    void SetUp() override {
        m_file = (m_dir / "sample.mdb").string();
        m_workgroup = (m_dir / "Tessaly.MDW").string();
        RawExec(m_file,
                "CREATE TABLE [Sample Rows] ([Id] LONG, [Small] SHORT, [Tiny] BYTE, [Flag] YESNO, [When] DATETIME, "
                "[Name] TEXT, [Bytes] BINARY, [Blob] LONGBINARY, [Extra] LONG);"
                "CREATE VIEW [Sample View] AS SELECT * FROM [Sample Rows];"
                "CREATE TABLE MSysQueryDefs (Name TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT, DefaultOrder TEXT, "
                "UpdateTable TEXT);"
                "INSERT INTO MSysQueryDefs VALUES ('Rows By Name', "
                "'SELECT [Id], [Name] FROM [Sample Rows] WHERE [Name] = :NameParam', '[Id] DESC', 'Sample Rows');");
        WriteWorkgroupFile(m_workgroup, "ZTK Admin", "secret");
        CDaoWorkspace::SetSystemDB(m_workgroup);
        m_workspace.Create("ZTK Workspace", "ZTK Admin", "secret");
        m_database.Open(m_file);
    }

    void AddRow(std::int32_t id, const std::string& name) {
        CSampleSet set(&m_database);
        set.Open();
        set.AddNew();
        set.m_Id = id;
        set.m_Name = name;
        set.Update();
    }

    // Members are destroyed in reverse order, so the database goes before the workspace it points
    // to, and the folder object goes last.
    TempDir m_dir;
    std::string m_file, m_workgroup;
    CDaoWorkspace m_workspace;
    CDaoDatabase m_database{&m_workspace};
};

// Turns the outcome into a number that can be compared: 0 when the action throws nothing. Other
// exception types than CDaoException pass through and fail the test.
long ErrorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CDaoException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

TEST_F(DaoTest, WorkspaceChecksUserAndPasswordAgainstTheWorkgroupFile) {
    struct Case {
        const char* user;
        const char* password;
        long expected;
    };
    // The password is case-sensitive. A wrong password, an empty one and an unknown user share one
    // code, so the caller cannot tell which part was wrong.
    const Case cases[] = {
        {"ZTK Admin", "secret", 0},
        {"ztk admin", "secret", 0},  // account names ignore case
        {"ZTK Admin", "Secret", daoBadAccount},
        {"ZTK Admin", "", daoBadAccount},
        {"Admin", "secret", daoBadAccount},
    };
    for (const Case& c : cases) {
        CDaoWorkspace workspace;
        EXPECT_EQ(ErrorCodeOf([&] { workspace.Create("W", c.user, c.password); }), c.expected) << c.user;
        EXPECT_EQ(workspace.IsOpen(), c.expected == 0);
    }
    // The password is not in the file.
    std::string text = testsupport::ReadFileBytes(m_workgroup);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    testsupport::SaveFuzzSeed("workgroup", "written", text);
}

TEST_F(DaoTest, AMissingOrDamagedWorkgroupFileRefusesEveryWorkspace) {
    CDaoWorkspace workspace;
    CDaoWorkspace::SetSystemDB((m_dir / "absent.MDW").string());
    EXPECT_EQ(ErrorCodeOf([&] { workspace.Create("W", "ZTK Admin", "secret"); }), daoWorkgroupUnusable);

    const std::string text = testsupport::ReadFileBytes(m_workgroup);
    // Replaces the text from the item up to its newline. If the item is not there, at is npos and
    // replace throws, so a change of file format cannot leave the test running on undamaged text.
    auto damaged = [&](const std::string& item, const std::string& replacement) {
        std::string copy = text;
        size_t at = copy.find(item);
        copy.replace(at, copy.find('\n', at) - at, replacement);
        return copy;
    };
    // Each copy has one defect: a hash that is not hexadecimal, a shortened salt, an iteration
    // count of zero or of 99999999, another digest, or the text cut off after 40 characters. The
    // account and password are right each time, so the refusal comes from the file.
    for (const std::string& bad : {damaged("hash ", "hash zz"), damaged("salt ", "salt 00"),
                                   damaged("kdf ", "kdf PBKDF2-HMAC-SHA256 0"),
                                   damaged("kdf ", "kdf PBKDF2-HMAC-SHA256 99999999"),
                                   damaged("kdf ", "kdf PBKDF2-HMAC-SHA1 60000"), text.substr(0, 40)}) {
        testsupport::WriteFileBytes(m_dir / "damaged.MDW", bad);
        CDaoWorkspace::SetSystemDB((m_dir / "damaged.MDW").string());
        EXPECT_EQ(ErrorCodeOf([&] { workspace.Create("W", "ZTK Admin", "secret"); }), daoWorkgroupUnusable) << bad;
    }

    CDaoWorkspace::TerminateEngine();
    EXPECT_EQ(ErrorCodeOf([&] { workspace.Create("W", "ZTK Admin", "secret"); }), daoWorkgroupUnusable);
}

TEST_F(DaoTest, OpeningNeedsAnOpenWorkspaceAndADatabaseFile) {
    CDaoWorkspace closed;
    CDaoDatabase notInWorkspace(&closed);
    EXPECT_EQ(ErrorCodeOf([&] { notInWorkspace.Open(m_file); }), daoNotOpen);

    CDaoDatabase db(&m_workspace);
    EXPECT_EQ(ErrorCodeOf([&] { db.Open((m_dir / "none.mdb").string()); }), daoFileNotFound);
    // sqlite3_open alone accepts such a file, because SQLite notices the wrong header only when it
    // first reads the database. Open has to report it anyway.
    testsupport::WriteFileBytes(m_dir / "junk.mdb", std::string(4096, 'x'));
    try {
        db.Open((m_dir / "junk.mdb").string());
        FAIL() << "a file that is no database opened";
    } catch (const CDaoException& e) {
        EXPECT_TRUE(e.IsEngineError());
        // SQLite may return an extended code, whose low byte is the primary one.
        EXPECT_EQ(e.GetErrorCode() & 0xFF, SQLITE_NOTADB);
    }
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(DaoTest, EveryColumnTypeRoundTripsAndYesNoIsStoredAsMinusOne) {
    CDaoDateTime when;
    ASSERT_TRUE(ParseDaoDateTime("2026-11-03 07:30:05", when));
    {
        CSampleSet set(&m_database);
        set.Open();
        EXPECT_TRUE(set.IsEOF());
        set.AddNew();
        set.m_Id = -2000000000;
        set.m_Small = -32768;
        set.m_Tiny = 255;
        set.m_Flag = 1;
        set.m_When = when;
        set.m_Name = "Caf\xe9 \"O'Brien\"";  // stored bytes as they are
        set.m_Bytes = std::vector<std::uint8_t>(40, 7);  // larger than its preallocation: read whole
        // Zero bytes at both ends show that the length is kept and the data is not treated as
        // text.
        set.m_Blob = {0, 1, 2, 0};
        set.Update();
    }
    EXPECT_EQ(RawScalar(m_file, "SELECT [Flag] FROM [Sample Rows]"), "-1");
    EXPECT_EQ(RawScalar(m_file, "SELECT [When] FROM [Sample Rows]"), "2026-11-03 07:30:05");
    EXPECT_EQ(RawScalar(m_file, "SELECT [Extra] IS NULL FROM [Sample Rows]"), "1");  // unbound column left empty

    // A non-zero value other than -1 must also load as 1.
    RawExec(m_file, "UPDATE [Sample Rows] SET [Flag] = 5");
    CSampleSet set(&m_database);
    set.Open();
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_Id, -2000000000);
    EXPECT_EQ(set.m_Small, -32768);
    EXPECT_EQ(set.m_Tiny, 255);
    EXPECT_EQ(set.m_Flag, 1);
    EXPECT_EQ(set.m_When, when);
    EXPECT_EQ(set.m_Name, "Caf\xe9 \"O'Brien\"");
    EXPECT_EQ(set.m_Bytes, std::vector<std::uint8_t>(40, 7));
    EXPECT_EQ(set.m_Blob, (std::vector<std::uint8_t>{0, 1, 2, 0}));
}

TEST_F(DaoTest, StoredValuesThatDoNotFitTheirBindingAreRefused) {
    // A plain cast would hide the numbers: 4294967296 would become 0 in 32 bits, 40000 would
    // become -25536 in 16 bits, -1 would become 255 and 2.5 would become 2. SQLite keeps the two
    // words as text, because they do not look like numbers.
    const char* updates[] = {
        "UPDATE [Sample Rows] SET [Id] = 4294967296",
        "UPDATE [Sample Rows] SET [Small] = 40000",
        "UPDATE [Sample Rows] SET [Tiny] = -1",
        "UPDATE [Sample Rows] SET [Tiny] = 2.5",
        "UPDATE [Sample Rows] SET [Id] = 'twelve'",
        "UPDATE [Sample Rows] SET [When] = 'yesterday'",
    };
    for (const char* update : updates) {
        RawExec(m_file, "DELETE FROM [Sample Rows]; INSERT INTO [Sample Rows] ([Id]) VALUES (1)");
        RawExec(m_file, update);
        CSampleSet set(&m_database);
        // Open loads the first row, so the mismatch already shows up there.
        EXPECT_EQ(ErrorCodeOf([&] { set.Open(); }), daoTypeMismatch) << update;
        EXPECT_FALSE(set.IsOpen());
    }
}

TEST_F(DaoTest, MovingEditingAndDeletingFollowTheCurrentRow) {
    for (int id = 1; id <= 3; ++id)
        AddRow(id, "row " + std::to_string(id));
    CSampleSet set(&m_database);
    set.m_strSort = "[Id] DESC";
    set.Open();
    EXPECT_EQ(set.GetRecordCount(), 3);
    EXPECT_EQ(set.m_Id, 3);
    set.MoveNext();
    set.Edit();
    set.m_Name = "second";
    set.Update();
    set.Delete();  // deletes id 2; the next move lands on id 1
    set.MoveNext();
    EXPECT_EQ(set.m_Id, 1);
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    EXPECT_EQ(ErrorCodeOf([&] { set.MoveNext(); }), daoNoCurrentRecord);
    EXPECT_EQ(ErrorCodeOf([&] { set.Edit(); }), daoNoCurrentRecord);
    // The Edit above failed, so no change is pending to write.
    EXPECT_EQ(ErrorCodeOf([&] { set.Update(); }), daoUpdateWithoutEdit);
    EXPECT_EQ(RawScalar(m_file, "SELECT group_concat([Id]) FROM [Sample Rows]"), "1,3");

    set.Requery();
    EXPECT_EQ(set.GetRecordCount(), 2);

    CSampleSet empty(&m_database);
    empty.m_strFilter = "[Id] = 99";
    empty.Open();
    EXPECT_TRUE(empty.IsEOF() && empty.IsBOF());
    EXPECT_EQ(ErrorCodeOf([&] { empty.MoveFirst(); }), daoNoCurrentRecord);
}

TEST_F(DaoTest, FilterValuesAreBoundNotPastedIntoTheStatement) {
    const std::string hostile = "x' OR '1'='1'; DROP TABLE [Sample Rows]; --";
    AddRow(1, "plain");
    AddRow(2, hostile);
    CSampleSet set(&m_database);
    // Pasted in, this text would close the quote, and its OR would match both rows. Bound, it is
    // compared as one value and finds row 2 alone.
    set.AppendFilter("[Name] = ?", {CDaoValue(hostile)});
    // Values match the question marks by position, so both must be appended in the same order.
    set.AndJoinFilter("[Id] > ?", {CDaoValue(std::int64_t{0})});
    set.Open();
    ASSERT_EQ(set.GetRecordCount(), 1);
    EXPECT_EQ(set.m_Id, 2);
    EXPECT_EQ(set.m_strFilter, "[Name] = ? AND [Id] > ?");

    CSampleSet mismatched(&m_database);
    // SQLite would read an unbound placeholder as NULL without complaint; two marks with one value
    // have to be refused instead.
    mismatched.AppendFilter("[Id] = ? OR [Id] = ?", {CDaoValue(std::int64_t{1})});
    EXPECT_EQ(ErrorCodeOf([&] { mismatched.Open(); }), daoTooFewParameters);
}

TEST_F(DaoTest, MissingSourcesAndColumnsFailTheOpen) {
    CSampleSet missing(&m_database);
    missing.m_source = "[No Such Table]";
    EXPECT_EQ(ErrorCodeOf([&] { missing.Open(); }), daoObjectNotFound);

    // The rename goes through a separate connection and leaves the binding of [Tiny] without a
    // column. The error is the engine's own, unlike that of the missing table, which has a code of
    // the layer.
    RawExec(m_file, "ALTER TABLE [Sample Rows] RENAME COLUMN [Tiny] TO [Tiny2]");
    CSampleSet set(&m_database);
    try {
        set.Open();
        FAIL() << "a missing column opened";
    } catch (const CDaoException& e) {
        EXPECT_TRUE(e.IsEngineError());
        EXPECT_NE(e.GetMessage().find("Tiny"), std::string::npos) << e.GetMessage();
    }
}

TEST_F(DaoTest, SavedQueriesBindTheirParametersAndAddToTheirTable) {
    AddRow(1, "Ann");
    AddRow(2, "Bob");
    AddRow(3, "Ann");
    CByNameSet set(&m_database);
    // Parameter members need their value before Open, which runs the query with them. Rows 1 and 3
    // match.
    set.m_NameParam = "Ann";
    set.Open();
    ASSERT_EQ(set.GetRecordCount(), 2);
    EXPECT_EQ(set.m_Id, 3);  // the query's own order
    // The new row goes to the table named in UpdateTable, although the set reads from a query.
    // Changing an existing row through the query is refused.
    set.AddNew();
    set.m_Id = 9;
    set.m_Name = "Cy";
    set.Update();
    EXPECT_EQ(RawScalar(m_file, "SELECT [Id] FROM [Sample Rows] WHERE [Name] = 'Cy'"), "9");
    EXPECT_EQ(ErrorCodeOf([&] { set.Edit(); }), daoReadOnly);

    CByNameSet unbound(&m_database);
    unbound.m_bindParam = false;
    EXPECT_EQ(ErrorCodeOf([&] { unbound.Open(); }), daoTooFewParameters);

    CSampleSet view(&m_database);
    view.m_source = "[Sample View]";
    view.Open();
    EXPECT_EQ(view.GetRecordCount(), 4);
    EXPECT_EQ(ErrorCodeOf([&] { view.AddNew(); }), daoReadOnly);
}

TEST_F(DaoTest, ExecuteRunsOneStatementWithNamedValuesAndTransactionsRollBack) {
    // Keys may be written with or without brackets: [Name] fills :Name.
    m_database.Execute("INSERT INTO [Sample Rows] ([Id], [Name]) VALUES (:Id, :Name)",
                       {{"Id", CDaoValue(std::int64_t{7})}, {"[Name]", CDaoValue(std::string("it's"))}});
    EXPECT_EQ(m_database.GetRecordsAffected(), 1);
    EXPECT_EQ(RawScalar(m_file, "SELECT [Name] FROM [Sample Rows] WHERE [Id] = 7"), "it's");
    // A second statement makes the whole call fail before the first one runs; the row counted at
    // the end of the test is still there.
    EXPECT_EQ(ErrorCodeOf([&] { m_database.Execute("DELETE FROM [Sample Rows]; DROP TABLE [Sample Rows]"); }),
              daoTypeMismatch);
    EXPECT_EQ(ErrorCodeOf([&] { m_database.Execute("DELETE FROM [Sample Rows] WHERE [Id] = :Id"); }),
              daoTooFewParameters);

    m_workspace.BeginTrans();
    m_database.Execute("DELETE FROM [Sample Rows]");
    m_workspace.Rollback();
    EXPECT_EQ(RawScalar(m_file, "SELECT COUNT(*) FROM [Sample Rows]"), "1");
}

// A function of the program's own: a statement it runs calls it, a trigger
// or view stored in the file cannot, and it is gone once its object is.
TEST_F(DaoTest, ProgramFunctionsRunOnlyFromTheProgramsOwnStatementsAndOnlyWhileTheyLive) {
    AddRow(1, "one");
    int calls = 0;
    // Captures nothing, because SQLite takes a plain function pointer; the counter is reached
    // through the user data.
    const CSqlFunction::Function count = [](sqlite3_context* context, int, sqlite3_value**) {
        ++*static_cast<int*>(sqlite3_user_data(context));
        sqlite3_result_int(context, 42);
    };
    {
        const CSqlFunction function(m_database, "Counted", 0, count, &calls);
        m_database.Execute("UPDATE [Sample Rows] SET [Small] = Counted() WHERE [Id] = 1");
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(RawScalar(m_file, "SELECT [Small] FROM [Sample Rows] WHERE [Id] = 1"), "42");

        // SQLite does not look up the function when it stores a trigger or view, so this
        // connection can create both without knowing Counted.
        RawExec(m_file, "CREATE TRIGGER [Counted On Update] AFTER UPDATE OF [Name] ON [Sample Rows] BEGIN "
                        "UPDATE [Sample Rows] SET [Extra] = Counted(); END;"
                        "CREATE VIEW [Counted View] AS SELECT Counted() AS [Value];");
        // The update itself names no function; it fails through the trigger it fires, and the
        // unchanged name below shows that the whole statement had no effect.
        EXPECT_NE(ErrorCodeOf([&] { m_database.Execute("UPDATE [Sample Rows] SET [Name] = 'two'"); }), 0);
        EXPECT_NE(ErrorCodeOf([&] { m_database.Execute("DELETE FROM [Sample Rows] WHERE [Id] IN "
                                                       "(SELECT [Value] FROM [Counted View])"); }),
                  0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(RawScalar(m_file, "SELECT [Name] FROM [Sample Rows] WHERE [Id] = 1"), "one");
    }
    // Sets [Small], not [Name], so the trigger stays out of it and the failure comes from the
    // function being gone.
    EXPECT_NE(ErrorCodeOf([&] { m_database.Execute("UPDATE [Sample Rows] SET [Small] = Counted()"); }), 0);
    EXPECT_EQ(calls, 1);
}
}  // namespace
