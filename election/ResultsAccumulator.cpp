#include "election/ResultsAccumulator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "election/BallotChoices.h"
#include "election/BallotIssuesSet.h"
#include "election/BallotResultsFile.h"
#include "election/ConsiderationElementsSet.h"
#include "election/ConsiderationSet.h"
#include "election/IssueSet.h"
#include "election/util/APPException.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/SqlFunction.h"

namespace {

// Runs work inside one transaction of the database's workspace: committed
// when it returns, rolled back when it throws.
template <class Work>
void InTransaction(CDaoDatabase& database, Work&& work) {
    CDaoWorkspace* workspace = database.GetWorkspace();
    if (!workspace)
        ThrowInternalError();
    workspace->BeginTrans();
    try {
        work();
    } catch (...) {
        try {
            workspace->Rollback();
        } catch (...) {
            // The engine ends a transaction whose statement failed badly by
            // itself; the first failure is the one to report.
        }
        throw;
    }
    workspace->CommitTrans();
}

}  // namespace

void LoadIssueInfoMap(CIssueInfoMap& map, CDaoDatabase& database) {
    map.RemoveAll();
    map.InitHashTable(kIssueInfoTableSize);

    CIssueSet issues(&database);
    issues.m_strSort = "[IssueID]";
    issues.Open();
    CConsiderationSet considerations(&database);
    considerations.m_strSort = "IssueID, ConsiderationID";
    considerations.Open();
    CConsiderationElementsSet elements(&database);
    elements.m_strSort = "IssueId, ConsiderationId, ElementID";
    elements.Open();

    for (; !issues.IsEOF(); issues.MoveNext()) {
        CIssueInfo& info = map[CId(issues.m_IssueID)];
        info.IssueID = issues.m_IssueID;
        info.Description = issues.m_Description;
        info.MaxSelections = issues.m_MaxSelections;
        info.WriteInCandidate = issues.m_WriteInCandidate;
        // Choices of issues that have no [Issue] row are passed over, so they
        // cannot hold back the choices of the issues after them.
        while (!considerations.IsEOF() && considerations.m_IssueID < issues.m_IssueID)
            considerations.MoveNext();
        for (; !considerations.IsEOF() && considerations.m_IssueID == issues.m_IssueID; considerations.MoveNext()) {
            CCandidateEntry candidate;
            candidate.ConsiderationID = considerations.m_ConsiderationID;
            candidate.CandidateId = considerations.m_CandidateId;
            // Each choice has one element row; the text is taken from the row
            // of this very choice, never from a neighbour's.
            auto before = [&] {
                return elements.m_IssueID < considerations.m_IssueID ||
                       (elements.m_IssueID == considerations.m_IssueID &&
                        elements.m_ConsiderationID < considerations.m_ConsiderationID);
            };
            while (!elements.IsEOF() && before())
                elements.MoveNext();
            if (!elements.IsEOF() && elements.m_IssueID == considerations.m_IssueID &&
                elements.m_ConsiderationID == considerations.m_ConsiderationID)
                candidate.Text = elements.m_Description;
            info.Candidates.Add(candidate);
        }
    }
}

void LoadBallotIssuesMap(CBallotIssuesMap& map, CDaoDatabase& database) {
    map.RemoveAll();
    map.InitHashTable(kBallotIssuesTableSize);

    CBallotIssuesSet rows(&database);
    rows.m_strSort = "BallotID, Sequence";
    rows.Open();
    for (; !rows.IsEOF(); rows.MoveNext()) {
        CBallotIssues& entry = map[CId(rows.m_BallotID)];
        entry.BallotID = rows.m_BallotID;
        CBallotIssueEntry issue;
        issue.IssueID = rows.m_IssueID;
        issue.RotationIndex = rows.m_RotationIndex;
        entry.Issues.Add(issue);
    }
}

CResultsAccumulator::CResultsAccumulator(CDaoDatabase& database, const CElectionHeader& header,
                                         std::string electionFolder, Prompt prompt)
    : m_database(database), m_header(header), m_folder(std::move(electionFolder)), m_prompt(std::move(prompt)) {}

int CResultsAccumulator::Ask(const std::string& text, int mode) {
    if (m_prompt)
        return m_prompt(text, mode);
    return PlatformMessageBox(text, "", mode == 1 ? MB_OKCANCEL : MB_OK);
}

void CResultsAccumulator::ClearTotals() {
    InTransaction(m_database, [&] { ZeroTotalsRows(); });
}

void CResultsAccumulator::ZeroTotalsRows() {
    if (IsCheckInStation()) {
        m_database.Execute("DELETE FROM [WriteIn]", dbFailOnError);
        m_database.Execute("DELETE FROM [Ballots Cast]", dbFailOnError);
        m_database.Execute("DELETE FROM [Total Votes]", dbFailOnError);
        m_database.Execute("DELETE FROM [Total Undervotes]", dbFailOnError);
    } else {
        // Rows already at zero are left alone: the result is the same, and
        // a large election's tables are mostly zero between runs.
        m_database.Execute("DELETE FROM [WriteIn]", dbFailOnError);
        m_database.Execute("UPDATE [Ballots Cast] SET [BallotsCast] = 0 WHERE [BallotsCast] IS NOT 0", dbFailOnError);
        m_database.Execute("UPDATE [Total Votes] SET [Total Votes] = 0 WHERE [Total Votes] IS NOT 0", dbFailOnError);
        m_database.Execute(
            "UPDATE [Total Undervotes] SET [Total Blankvotes] = 0, [Total Undervotes] = 0, [Total Overvotes] = 0 "
            "WHERE [Total Blankvotes] IS NOT 0 OR [Total Undervotes] IS NOT 0 OR [Total Overvotes] IS NOT 0",
            dbFailOnError);
    }
}

bool CResultsAccumulator::Accumulate() {
    m_run.Clear();
    // The tables are written once, at the end, with every row's new count in
    // one transaction; a run that stops or fails on the way leaves them
    // cleared, as if they had been cleared first.
    std::future<CTotalsRows> readAhead;
    try {
        LoadMaps();
        readAhead = ReadTotalsRowsAhead();
        if (!AccumulateFiles()) {
            Settle(readAhead);
            ClearTotals();
            return false;
        }
        std::optional<CTotalsRows> rows;
        if (readAhead.valid())
            rows = readAhead.get();
        WriteTotals(rows ? &*rows : nullptr);
    } catch (...) {
        Settle(readAhead);
        try {
            ClearTotals();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    return true;
}

std::future<CTotalsRows> CResultsAccumulator::ReadTotalsRowsAhead() {
    // The terminal's totals tables are read on a thread of their own while
    // the results files are read on this one: the one waits on the database,
    // the other on the files and their cipher, and no file reading touches
    // the database. The check-in station rewrites its tables whole.
    if (IsCheckInStation())
        return {};
    try {
        return std::async(std::launch::async, [this] { return CTotalsRows::Read(m_database); });
    } catch (const std::system_error&) {
        return {};  // no thread to be had: they are read when written
    }
}

void CResultsAccumulator::Settle(std::future<CTotalsRows>& readAhead) {
    // Its failure, if any, is not the run's: the run failed or stopped first.
    if (readAhead.valid())
        readAhead.wait();
}

bool CResultsAccumulator::AccumulateFiles() {
    // The same files, in the same order, as the viewers and the upload list.
    for (const std::string& name : ListFilesWithExtension(m_folder, ".brs")) {
        try {
            AccumulateFile(name);
        } catch (const CException& e) {
            const std::string text = CaughtErrorText(e, 254);
            char question[1024];
            std::snprintf(question, sizeof question, "Failed to accumulate results from file %s\nError: %s\nDo you want to continue?",
                          name.c_str(), text.c_str());
            if (Ask(question, 1) != IDOK)
                return false;
        }
    }
    return true;
}

void CResultsAccumulator::LoadMaps() {
    LoadBallotIssuesMap(m_ballotIssues, m_database);
    LoadIssueInfoMap(m_issueInfo, m_database);
    m_layouts.Build(m_ballotIssues, m_issueInfo);
}

void CResultsAccumulator::AccumulateFile(const std::string& name) {
    CBallotResultsFile file(m_header, m_folder, "",
                            IsCheckInStation() ? CBallotResultsFile::Station::checkIn
                                               : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);
    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
    try {
        const int count = file.GetHeader().recordCount;
        CBallotRecord ballot;
        for (int n = 1; n <= count; ++n) {
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
            if ((ballot.flags & CBallotRecord::kNotCounted) == 0)
                AccumulateBallot(ballot);
        }
    } catch (...) {
        try {
            file.EndAccess(CRedundantRecordFile::mainCopy);
        } catch (...) {
            // Reading is what failed; that is the error to report.
        }
        throw;
    }
    file.EndAccess(CRedundantRecordFile::mainCopy);
}

void CResultsAccumulator::AccumulateBallot(CBallotRecord& ballot) {
    const CBallotStyleLayout* layout = m_layouts.Find(ballot.BallotID);
    if (!layout) {
        char text[64];
        std::snprintf(text, sizeof text, "Ballot %d does not exits", ballot.BallotID);
        throw CAPPException(text);
    }
    // The whole ballot is read first, so that one that does not fit its
    // issues adds nothing at all.
    if (!m_choices.Read(ballot, *layout, m_layouts))
        ThrowInternalError();
    m_run.Add(m_layouts, ballot, *layout, m_choices);
}

CTotalsKeyMap CResultsAccumulator::Totals() const {
    return m_run.ToTotalsMap(m_layouts);
}

CTotalsSummary CResultsAccumulator::Summary(const CReportLevels& levels) const {
    return m_run.Summary(m_layouts, levels);
}

namespace {

// One statement prepared once and run for many rows.
class CPreparedStatement {
public:
    CPreparedStatement(CDaoDatabase& database, const std::string& sql)
        : m_database(database), m_statement(database.Prepare(sql)) {}

    CPreparedStatement& Bind(int index, std::int64_t value) {
        DaoBindValue(m_database, m_statement.get(), index, CDaoValue(value));
        return *this;
    }
    CPreparedStatement& Bind(int index, const std::string& text) {
        DaoBindValue(m_database, m_statement.get(), index, CDaoValue(text));
        return *this;
    }
    // Runs a statement that returns no rows.
    void Run() {
        const int rc = sqlite3_step(m_statement.get());
        sqlite3_reset(m_statement.get());
        if (rc != SQLITE_DONE)
            m_database.ThrowEngineError(rc);
    }
    // Steps a query; false after the last row.
    bool Next() {
        const int rc = sqlite3_step(m_statement.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_database.ThrowEngineError(rc);
        return false;
    }
    // Ends a query early, ready to run again.
    void Reset() { sqlite3_reset(m_statement.get()); }
    sqlite3_stmt* Handle() const { return m_statement.get(); }

private:
    CDaoDatabase& m_database;
    CDaoStatement m_statement;
};

// A table's rows whose counters change: (rowid, new counters), in rowid order.
using CChangedRows = std::vector<std::pair<std::int64_t, std::array<int, 3>>>;

// The SQL functions that write the changed rows of the totals tables, each
// table in one pass over it (a first run changes most rows):
//   RunChanged(table, rowid): whether the row changes;
//   RunCount(table, column, rowid): the row's new counter.
// Tables: 0 [Total Undervotes] (columns: undervotes, overvotes, blanks),
// 1 [Total Votes], 2 [Ballots Cast]. Registered on the connection for the life
// of the object.
class CChangedRowFunctions {
public:
    CChangedRowFunctions(CDaoDatabase& database, std::array<CChangedRows, 3>& changes)
        : m_changed(database, "RunChanged", 2, &Changed, &changes), m_count(database, "RunCount", 3, &Count, &changes) {}

private:
    // The new counters of a table's row; null when it does not change.
    static const std::array<int, 3>* Find(sqlite3_context* context, sqlite3_value* table, sqlite3_value* rowid) {
        const auto& changes = *static_cast<const std::array<CChangedRows, 3>*>(sqlite3_user_data(context));
        const int which = sqlite3_value_int(table);
        if (which < 0 || which > 2)
            return nullptr;
        const CChangedRows& rows = changes[static_cast<std::size_t>(which)];
        const sqlite3_int64 id = sqlite3_value_int64(rowid);
        const auto found = std::lower_bound(rows.begin(), rows.end(), id,
                                            [](const auto& row, sqlite3_int64 key) { return row.first < key; });
        return found != rows.end() && found->first == id ? &found->second : nullptr;
    }

    static void Changed(sqlite3_context* context, int, sqlite3_value** argv) {
        sqlite3_result_int(context, Find(context, argv[0], argv[1]) != nullptr);
    }

    static void Count(sqlite3_context* context, int, sqlite3_value** argv) {
        const std::array<int, 3>* counts = Find(context, argv[0], argv[2]);
        const int column = sqlite3_value_int(argv[1]);
        if (!counts || column < 0 || column > 2) {
            sqlite3_result_error(context, "RunCount: no such row", -1);
            return;
        }
        sqlite3_result_int(context, (*counts)[static_cast<std::size_t>(column)]);
    }

    CSqlFunction m_changed;
    CSqlFunction m_count;
};

constexpr const char* kInsertWriteIn =
    "INSERT INTO [WriteIn] ([BallotID], [IssueID], [Level1ID], [Level2ID], [Level3ID], [WriteInText]) "
    "VALUES (?, ?, ?, ?, ?, ?)";

// One [WriteIn] row as the run writes it.
struct CWriteInRow {
    std::int32_t BallotID = 0;
    std::int32_t IssueID = 0;
    CBoundaryKey key;
    std::string text;
};

// Whether [WriteIn] holds exactly these rows, in this order.
bool WriteInTableHolds(CDaoDatabase& database, const std::vector<CWriteInRow>& rows) {
    CPreparedStatement query(database,
                             "SELECT [BallotID], [ElectionID], [IssueID], [Level1ID], [Level2ID], [Level3ID], "
                             "[WriteInText] FROM [WriteIn] ORDER BY rowid");
    sqlite3_stmt* row = query.Handle();
    auto isId = [&](int column, std::int32_t id) {
        return sqlite3_column_type(row, column) == SQLITE_INTEGER && sqlite3_column_int64(row, column) == id;
    };
    for (const CWriteInRow& expected : rows) {
        if (!query.Next())
            return false;
        const unsigned char* text = sqlite3_column_text(row, 6);
        if (!isId(0, expected.BallotID) || sqlite3_column_type(row, 1) != SQLITE_NULL || !isId(2, expected.IssueID) ||
            !isId(3, expected.key.Level1ID) || !isId(4, expected.key.Level2ID) || !isId(5, expected.key.Level3ID) ||
            sqlite3_column_type(row, 6) != SQLITE_TEXT ||
            std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(row, 6))) !=
                expected.text)
            return false;
    }
    return !query.Next();
}

void InsertWriteIns(CDaoDatabase& database, const std::vector<CWriteInRow>& rows) {
    CPreparedStatement insert(database, kInsertWriteIn);
    for (const CWriteInRow& row : rows) {
        insert.Bind(1, row.BallotID).Bind(2, row.IssueID);
        insert.Bind(3, row.key.Level1ID).Bind(4, row.key.Level2ID).Bind(5, row.key.Level3ID).Bind(6, row.text).Run();
    }
}

}  // namespace

void CResultsAccumulator::WriteTotals() {
    WriteTotals(nullptr);
}

void CResultsAccumulator::WriteTotals(CTotalsRows* readAhead) {
    InTransaction(m_database, [&] {
        if (IsCheckInStation()) {
            ZeroTotalsRows();
            InsertTotalsRows();
            return;
        }
        // Rows read before the transaction stand only when no other
        // connection has written since; the version is read inside it, so
        // none can write until it ends.
        if (readAhead && readAhead->IsCurrent(m_database))
            UpdateTotalsRows(*readAhead);
        else
            UpdateTotalsRows(CTotalsRows::Read(m_database));
    });
}

// The terminal edits the rows Build Election made: a row gets its count, or
// zero without one, and only a row whose counters change is written (between
// runs most stay as they are). Counts without a row are not written; the
// write-ins of an issue go in where its [Total Undervotes] row is, in the
// order of those rows, and [WriteIn] is rewritten only when it does not hold
// them already.
void CResultsAccumulator::UpdateTotalsRows(const CTotalsRows& rows) {
    std::array<CChangedRows, 3> changes;
    std::vector<std::pair<CBoundaryKey, std::int32_t>> writeInPlaces;  // in the order of their first rows
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> placed;
    for (const CTotalsRows::IssueRow& row : rows.Issues()) {
        CRunTotals::IssueCounts counts;
        CBoundaryKey key;
        if (CTotalsRows::KeyOf(row.level1, row.level2, row.level3, key) && row.issue) {
            m_run.IssueRow(m_layouts, key, *row.issue, counts, true);
            if (m_run.HasWriteIns(key, *row.issue) &&
                placed.emplace(key.Level1ID, key.Level2ID, key.Level3ID, *row.issue).second)
                writeInPlaces.emplace_back(key, *row.issue);
        }
        if (CTotalsRows::Differs(row.under, counts.under) || CTotalsRows::Differs(row.over, counts.over) ||
            CTotalsRows::Differs(row.blank, counts.blank))
            changes[0].push_back({row.rowid, {counts.under, counts.over, counts.blank}});
    }
    for (const CTotalsRows::VotesRow& row : rows.Votes()) {
        int votes = 0;
        CBoundaryKey key;
        if (CTotalsRows::KeyOf(row.level1, row.level2, row.level3, key) && row.issue && row.consideration)
            m_run.VotesRow(m_layouts, key, *row.issue, *row.consideration, votes, true);
        if (CTotalsRows::Differs(row.votes, votes))
            changes[1].push_back({row.rowid, {votes, 0, 0}});
    }
    for (const CTotalsRows::CastRow& row : rows.Cast()) {
        int cast = 0;
        CBoundaryKey key;
        if (CTotalsRows::KeyOf(row.level1, row.level2, row.level3, key) && row.ballot)
            m_run.BallotsCastRow(m_layouts, key, *row.ballot, cast, true);
        if (CTotalsRows::Differs(row.cast, cast))
            changes[2].push_back({row.rowid, {cast, 0, 0}});
    }

    CChangedRowFunctions functions(m_database, changes);
    if (!changes[0].empty())
        m_database.Execute("UPDATE [Total Undervotes] SET [Total Undervotes] = RunCount(0, 0, rowid), "
                           "[Total Overvotes] = RunCount(0, 1, rowid), [Total Blankvotes] = RunCount(0, 2, rowid) "
                           "WHERE RunChanged(0, rowid)",
                           dbFailOnError);
    if (!changes[1].empty())
        m_database.Execute("UPDATE [Total Votes] SET [Total Votes] = RunCount(1, 0, rowid) WHERE RunChanged(1, rowid)",
                           dbFailOnError);
    if (!changes[2].empty())
        m_database.Execute("UPDATE [Ballots Cast] SET [BallotsCast] = RunCount(2, 0, rowid) WHERE RunChanged(2, rowid)",
                           dbFailOnError);

    std::vector<CWriteInRow> writeIns;
    for (const auto& [key, issueId] : writeInPlaces) {
        m_run.NoteWriteInsWritten(key, issueId);
        for (const CRunTotals::WriteIn* w : m_run.WriteInsOf(key, issueId))
            writeIns.push_back(CWriteInRow{w->BallotID, issueId, key, w->text});
    }
    if (!WriteInTableHolds(m_database, writeIns)) {
        m_database.Execute("DELETE FROM [WriteIn]", dbFailOnError);
        InsertWriteIns(m_database, writeIns);
    }
}

// The check-in station's tables hold only what the results files gave: a row
// for every count, in the order the results model's maps list them.
void CResultsAccumulator::InsertTotalsRows() {
    CPreparedStatement issueRow(m_database,
                                "INSERT INTO [Total Undervotes] ([Level1ID], [Level2ID], [Level3ID], [IssueID], "
                                "[Total Undervotes], [Total Overvotes], [Total Blankvotes]) VALUES (?, ?, ?, ?, ?, ?, ?)");
    CPreparedStatement voteRow(m_database,
                               "INSERT INTO [Total Votes] ([IssueID], [ConsiderationID], [Level1ID], [Level2ID], "
                               "[Level3ID], [Total Votes]) VALUES (?, ?, ?, ?, ?, ?)");
    CPreparedStatement castRow(m_database,
                               "INSERT INTO [Ballots Cast] ([BallotID], [Level1ID], [Level2ID], [Level3ID], "
                               "[BallotsCast]) VALUES (?, ?, ?, ?, ?)");
    std::vector<CWriteInRow> writeIns;
    for (const auto& [key, boundary] : m_run.ToTotalsMap(m_layouts)) {
        for (const auto& [issueId, totals] : boundary.Issues) {
            const int issue = issueId.GetValue();
            issueRow.Bind(1, key.Level1ID).Bind(2, key.Level2ID).Bind(3, key.Level3ID).Bind(4, issue);
            issueRow.Bind(5, totals.Under).Bind(6, totals.Over).Bind(7, totals.Blank).Run();
            if (totals.WriteIns.GetSize() > 0)
                m_run.NoteWriteInsWritten(key, issue);
            for (int w = 0; w < totals.WriteIns.GetSize(); ++w)
                writeIns.push_back(CWriteInRow{totals.WriteIns[w].BallotID, issue, key, totals.WriteIns[w].Text});
            for (const auto& [considerationId, count] : totals.Votes) {
                voteRow.Bind(1, issue).Bind(2, considerationId.GetValue());
                voteRow.Bind(3, key.Level1ID).Bind(4, key.Level2ID).Bind(5, key.Level3ID).Bind(6, count).Run();
            }
        }
        for (const auto& [ballotId, count] : boundary.BallotsCast) {
            castRow.Bind(1, ballotId.GetValue()).Bind(2, key.Level1ID).Bind(3, key.Level2ID).Bind(4, key.Level3ID);
            castRow.Bind(5, count).Run();
        }
    }
    InsertWriteIns(m_database, writeIns);
    m_run.NoteOneRowEach();
}
