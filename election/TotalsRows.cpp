/*
 * Loads three totals tables into vectors. Read notes the connection's data version, then runs one
 * aggregate statement per table, in which a temporarily registered SQL function appends each row
 * to a vector. The vectors are then put in rowid order, and IsCurrent later compares the noted
 * version with the present one.
 */
#include "election/TotalsRows.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>

#include "platform/DaoDatabase.h"
#include "platform/SqlFunction.h"

namespace {

CTotalsRows::KeyId ReadKeyId(sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_INTEGER)
        return std::nullopt;
    // Read as 64 bits first, so that an id too large for 32, such as 4294967297, becomes unset
    // instead of being cut down to 1.
    const sqlite3_int64 number = sqlite3_value_int64(value);
    if (number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// Numbers stored as text count as unset too, since only the integer and float storage types are
// accepted.
CTotalsRows::Counter ReadCounter(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default:
        return std::nullopt;
    }
}

// The statement's one row's first column as a number.
std::int64_t QueryNumber(CDaoDatabase& database, const std::string& sql) {
    CDaoStatement statement(database.Prepare(sql));
    const int rc = sqlite3_step(statement.get());
    // SQLITE_DONE means no row came back, which is no error code in itself, so it is reported as
    // SQLITE_ERROR.
    if (rc != SQLITE_ROW)
        database.ThrowEngineError(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    return sqlite3_column_int64(statement.get(), 0);
}

// A pass over a table: one statement that hands every row to a function of
// ours, registered on the connection while the pass runs.
void RunPass(CDaoDatabase& database, const char* function, int arguments, CSqlFunction::Function collect,
             void* rows, const std::string& sql) {
    // Stays registered until after QueryNumber has returned and its statement is gone. The number
    // returned is dropped, as the rows arrive through the collecting function.
    const CSqlFunction registered(database, function, arguments, collect, rows);
    QueryNumber(database, sql);
}

// The argument positions here must follow the column order of the SELECT in Read; the same holds
// for the two functions below.
CTotalsRows::IssueRow IssueRowOf(sqlite3_value** argv) {
    return {sqlite3_value_int64(argv[0]), ReadKeyId(argv[1]), ReadKeyId(argv[2]), ReadKeyId(argv[3]),
            ReadKeyId(argv[4]), ReadCounter(argv[5]), ReadCounter(argv[6]), ReadCounter(argv[7])};
}

CTotalsRows::VotesRow VotesRowOf(sqlite3_value** argv) {
    return {sqlite3_value_int64(argv[0]), ReadKeyId(argv[1]), ReadKeyId(argv[2]), ReadKeyId(argv[3]),
            ReadKeyId(argv[4]), ReadKeyId(argv[5]), ReadCounter(argv[6])};
}

CTotalsRows::CastRow CastRowOf(sqlite3_value** argv) {
    return {sqlite3_value_int64(argv[0]), ReadKeyId(argv[1]), ReadKeyId(argv[2]), ReadKeyId(argv[3]),
            ReadKeyId(argv[4]), ReadCounter(argv[5])};
}

// The function of a pass: takes the row its arguments give into the rows
// it was registered with.
template <class Row, Row (*RowOf)(sqlite3_value**)>
void Collect(sqlite3_context* context, int, sqlite3_value** argv) {
    // The user data is an untyped pointer, so Row must match the vector given to RunPass. No
    // exception may pass through SQLite's C code: a failure becomes an SQL error, which ends the
    // statement and is thrown again by QueryNumber.
    try {
        static_cast<std::vector<Row>*>(sqlite3_user_data(context))->push_back(RowOf(argv));
    } catch (...) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // COUNT skips nulls, so the statement yields a single row holding 0, however many rows were
    // collected.
    sqlite3_result_null(context);
}

template <class Row>
void SortByRowid(std::vector<Row>& rows) {
    // The check is one linear pass, so rows already in order cost no sort.
    auto byRowid = [](const Row& a, const Row& b) { return a.rowid < b.rowid; };
    if (!std::is_sorted(rows.begin(), rows.end(), byRowid))
        std::sort(rows.begin(), rows.end(), byRowid);
}

}  // namespace

std::int64_t CTotalsRows::DataVersion(CDaoDatabase& database) {
    // SQLite changes this value when another connection commits, but not for commits made on this
    // connection.
    return QueryNumber(database, "PRAGMA data_version");
}

bool CTotalsRows::IsCurrent(CDaoDatabase& database) const {
    return DataVersion(database) == m_dataVersion;
}

bool CTotalsRows::KeyOf(const KeyId& level1, const KeyId& level2, const KeyId& level3, CBoundaryKey& key) {
    // With a level unset, key is left as it was, so callers must test the result before using it.
    if (!level1 || !level2 || !level3)
        return false;
    key = CBoundaryKey(*level1, *level2, *level3);
    return true;
}

CTotalsRows CTotalsRows::Read(CDaoDatabase& database) {
    CTotalsRows rows;
    // Taken before the passes: a commit by another connection during the reading then makes
    // IsCurrent answer false, where a version noted afterwards would hide it.
    rows.m_dataVersion = DataVersion(database);
    const std::int64_t count = QueryNumber(database, "SELECT COUNT(*) FROM [Total Votes]");
    // A negative count would turn into a huge size in the cast, hence the floor of 0.
    rows.m_votes.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    RunPass(database, "CollectIssueRow", 8, &Collect<IssueRow, IssueRowOf>, &rows.m_issues,
            "SELECT COUNT(CollectIssueRow(rowid, [Level1ID], [Level2ID], [Level3ID], [IssueID], "
            "[Total Undervotes], [Total Overvotes], [Total Blankvotes])) FROM [Total Undervotes]");
    RunPass(database, "CollectVotesRow", 7, &Collect<VotesRow, VotesRowOf>, &rows.m_votes,
            "SELECT COUNT(CollectVotesRow(rowid, [Level1ID], [Level2ID], [Level3ID], [IssueID], "
            "[ConsiderationID], [Total Votes])) FROM [Total Votes]");
    RunPass(database, "CollectCastRow", 6, &Collect<CastRow, CastRowOf>, &rows.m_cast,
            "SELECT COUNT(CollectCastRow(rowid, [Level1ID], [Level2ID], [Level3ID], [BallotID], "
            "[BallotsCast])) FROM [Ballots Cast]");
    // A pass over a table visits it in rowid order; the order is made sure of.
    SortByRowid(rows.m_issues);
    SortByRowid(rows.m_votes);
    SortByRowid(rows.m_cast);
    return rows;
}
