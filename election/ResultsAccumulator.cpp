#include "election/ResultsAccumulator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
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
    m_totals.RemoveAll();
    // The tables are written once, at the end, with every row's new count in
    // one transaction; a run that stops or fails on the way leaves them
    // cleared, as if they had been cleared first.
    try {
        LoadMaps();
        if (!AccumulateFiles()) {
            ClearTotals();
            return false;
        }
        WriteTotals();
    } catch (...) {
        try {
            ClearTotals();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    return true;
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
    const CBallotIssues* ballotIssues = m_ballotIssues.PLookup(CId(ballot.BallotID));
    if (!ballotIssues) {
        char text[64];
        std::snprintf(text, sizeof text, "Ballot %d does not exits", ballot.BallotID);
        throw CAPPException(text);
    }
    const CBallotIssueArray& issues = ballotIssues->Issues;
    const std::size_t issueCount = static_cast<std::size_t>(issues.GetSize());

    // The whole ballot is read first, so that one that does not fit its
    // issues adds nothing at all.
    std::vector<const CIssueInfo*>& infos = m_scratch.infos;
    infos.clear();
    for (std::size_t i = 0; i < issueCount; ++i) {
        // An issue without information gets an empty entry: no choices.
        infos.push_back(&m_issueInfo[CId(issues[static_cast<int>(i)].IssueID)]);
    }
    CBallotChoices& choices = m_scratch.choices;
    if (!choices.Read(ballot, infos))
        ThrowInternalError();

    CBoundaryTotals& totals = m_totals[CBoundaryKey(ballot.Level1ID, ballot.Level2ID, ballot.Level3ID)];
    ++totals.BallotsCast[CId(ballot.BallotID)];
    for (std::size_t i = 0; i < issueCount; ++i) {
        CIssueTotals& issueTotals = totals.Issues[CId(issues[static_cast<int>(i)].IssueID)];
        if (choices.Overvoted(i)) {
            ++issueTotals.Over;
            continue;
        }
        for (std::uint32_t mark : choices.Marks(i))
            ++issueTotals.Votes[CId(infos[i]->Candidates[static_cast<int>(mark)].ConsiderationID)];
        for (const CBallotChoices::WriteIn& writeIn : choices.WriteIns()) {
            if (writeIn.issue == i)
                issueTotals.WriteIns.Add(CWriteInText{ballot.BallotID, writeIn.text});
        }
        if (choices.Blank(i))
            ++issueTotals.Blank;
        else
            issueTotals.Under += choices.Undervotes(i);
    }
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

// An id read from the database; false for an empty value or one outside 32
// bits, under which no count can be kept.
bool ReadId(sqlite3_value* value, std::int32_t& id) {
    if (sqlite3_value_type(value) != SQLITE_INTEGER)
        return false;
    const sqlite3_int64 number = sqlite3_value_int64(value);
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    id = static_cast<std::int32_t>(number);
    return true;
}

// The levels of a row followed by one or two more ids.
using RowKey = std::array<std::int32_t, 5>;

struct RowKeyHash {
    std::size_t operator()(const RowKey& key) const {
        std::size_t h = 0;
        for (std::int32_t id : key)
            h = h * 1000003u ^ static_cast<std::uint32_t>(id);
        return h;
    }
};

// The run's counts by the key columns of the totals tables. A choice's votes
// are found through its issue's totals.
struct CRunTotals {
    std::unordered_map<RowKey, const CIssueTotals*, RowKeyHash> issues;  // levels, IssueID, 0
    std::unordered_map<RowKey, int, RowKeyHash> ballotsCast;             // levels, BallotID, 0

    // The issue looked up last: a statement asks for one row's counts several
    // times (its test and its new values), and the rows of one issue's
    // choices mostly follow each other.
    bool lastValid = false;
    RowKey lastIssueKey{};
    const CIssueTotals* lastIssue = nullptr;

    const CIssueTotals* Issue(const RowKey& issueKey) {
        if (!lastValid || issueKey != lastIssueKey) {
            const auto found = issues.find(issueKey);
            lastIssue = found == issues.end() ? nullptr : found->second;
            lastIssueKey = issueKey;
            lastValid = true;
        }
        return lastIssue;
    }

    // The first [Total Undervotes] row of each issue with write-ins, and its
    // key, noted while that table is updated.
    std::unordered_map<const CIssueTotals*, std::pair<sqlite3_int64, RowKey>> writeInRows;

    void NoteRow(const RowKey& issueKey, const CIssueTotals& issue, sqlite3_int64 row) {
        if (issue.WriteIns.GetSize() == 0)
            return;
        const auto [at, added] = writeInRows.try_emplace(&issue, row, issueKey);
        if (!added && row < at->second.first)
            at->second.first = row;
    }
};

// What RunTotal(what, ids...) returns.
enum RunTotalKind { kUnder = 1, kOver = 2, kBlank = 3, kVotes = 4, kBallotsCast = 5 };

// The SQL function RunTotal(what, Level1ID, Level2ID, Level3ID, id [, id]):
// the run's count for that row, or NULL when the run has none. Asked for
// undervotes with the row's rowid as the last argument, it also notes the
// row for the issue's write-ins. Registered on
// the connection for the life of the object, callable only from statements
// run directly (never from a view or trigger stored in the file).
class CRunTotalFunction {
public:
    CRunTotalFunction(CDaoDatabase& database, CRunTotals& totals) : m_database(database) {
        const int rc = sqlite3_create_function_v2(database.Handle(), "RunTotal", -1,
                                                  SQLITE_UTF8 | SQLITE_DIRECTONLY, &totals,
                                                  &CRunTotalFunction::Call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            database.ThrowEngineError(rc);
    }
    ~CRunTotalFunction() {
        sqlite3_create_function_v2(m_database.Handle(), "RunTotal", -1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    CRunTotalFunction(const CRunTotalFunction&) = delete;
    CRunTotalFunction& operator=(const CRunTotalFunction&) = delete;

private:
    static void Call(sqlite3_context* context, int argc, sqlite3_value** argv) {
        auto& totals = *static_cast<CRunTotals*>(sqlite3_user_data(context));
        std::int32_t kind = 0;
        RowKey key{};
        if (argc < 5 || argc > 6 || !ReadId(argv[0], kind)) {
            sqlite3_result_error(context, "RunTotal: wrong arguments", -1);
            return;
        }
        const bool noteRow = kind == kUnder && argc == 6;
        if (noteRow && sqlite3_value_type(argv[5]) != SQLITE_INTEGER) {
            sqlite3_result_error(context, "RunTotal: wrong arguments", -1);
            return;
        }
        for (int a = 1; a < (noteRow ? 5 : argc); ++a)
            if (!ReadId(argv[a], key[static_cast<std::size_t>(a - 1)])) {
                sqlite3_result_null(context);
                return;
            }
        std::optional<int> count;
        if (kind == kBallotsCast) {
            if (const auto found = totals.ballotsCast.find(key); found != totals.ballotsCast.end())
                count = found->second;
        } else if (kind == kVotes) {
            const RowKey issueKey{key[0], key[1], key[2], key[3], 0};
            int votes = 0;
            if (const CIssueTotals* issue = totals.Issue(issueKey); issue && issue->Votes.Lookup(CId(key[4]), votes))
                count = votes;
        } else if (const CIssueTotals* issue = totals.Issue(key)) {
            count = kind == kUnder ? issue->Under : kind == kOver ? issue->Over : issue->Blank;
            if (noteRow)
                totals.NoteRow(key, *issue, sqlite3_value_int64(argv[5]));
        }
        if (count)
            sqlite3_result_int(context, *count);
        else
            sqlite3_result_null(context);
    }

    CDaoDatabase& m_database;
};

constexpr const char* kInsertWriteIn =
    "INSERT INTO [WriteIn] ([BallotID], [IssueID], [Level1ID], [Level2ID], [Level3ID], [WriteInText]) "
    "VALUES (?, ?, ?, ?, ?, ?)";

void InsertWriteIns(CPreparedStatement& insert, const CBoundaryKey& key, int issueId, const CIssueTotals& totals) {
    for (int w = 0; w < totals.WriteIns.GetSize(); ++w) {
        insert.Bind(1, totals.WriteIns[w].BallotID).Bind(2, issueId);
        insert.Bind(3, key.Level1ID).Bind(4, key.Level2ID).Bind(5, key.Level3ID).Bind(6, totals.WriteIns[w].Text).Run();
    }
}

}  // namespace

void CResultsAccumulator::WriteTotals() {
    InTransaction(m_database, [&] {
        if (IsCheckInStation()) {
            ZeroTotalsRows();
            InsertTotalsRows();
        } else {
            m_database.Execute("DELETE FROM [WriteIn]", dbFailOnError);
            UpdateTotalsRows();
        }
    });
}

// The terminal edits the rows Build Election made. Each table is changed by
// one statement that looks the row's count up in the run's totals (a large
// election has hundreds of thousands of counts; one statement per count would
// take most of the run): a row gets its count, or zero without one, and only
// a row whose value changes is written (between runs most stay as they are).
// Counts without a row are not written; the write-ins of an issue go in where
// its [Total Undervotes] row is, in the order of those rows.
void CResultsAccumulator::UpdateTotalsRows() {
    CRunTotals run;
    std::size_t issueCount = 0, castCount = 0;
    for (const auto& [key, boundary] : m_totals) {
        issueCount += boundary.Issues.GetCount();
        castCount += boundary.BallotsCast.GetCount();
    }
    run.issues.reserve(issueCount);
    run.ballotsCast.reserve(castCount);
    for (const auto& [key, boundary] : m_totals) {
        for (const auto& [issueId, totals] : boundary.Issues)
            run.issues[{key.Level1ID, key.Level2ID, key.Level3ID, issueId.GetValue(), 0}] = &totals;
        for (const auto& [ballotId, count] : boundary.BallotsCast)
            run.ballotsCast[{key.Level1ID, key.Level2ID, key.Level3ID, ballotId.GetValue(), 0}] = count;
    }
    CRunTotalFunction function(m_database, run);

    m_database.Execute(
        "UPDATE [Total Undervotes] SET "
        "[Total Undervotes] = IFNULL(RunTotal(1, [Level1ID], [Level2ID], [Level3ID], [IssueID]), 0), "
        "[Total Overvotes] = IFNULL(RunTotal(2, [Level1ID], [Level2ID], [Level3ID], [IssueID]), 0), "
        "[Total Blankvotes] = IFNULL(RunTotal(3, [Level1ID], [Level2ID], [Level3ID], [IssueID]), 0) "
        "WHERE [Total Undervotes] IS NOT IFNULL(RunTotal(1, [Level1ID], [Level2ID], [Level3ID], [IssueID], rowid), 0) "
        "OR [Total Overvotes] IS NOT IFNULL(RunTotal(2, [Level1ID], [Level2ID], [Level3ID], [IssueID]), 0) "
        "OR [Total Blankvotes] IS NOT IFNULL(RunTotal(3, [Level1ID], [Level2ID], [Level3ID], [IssueID]), 0)",
        dbFailOnError);
    m_database.Execute(
        "UPDATE [Total Votes] SET "
        "[Total Votes] = IFNULL(RunTotal(4, [Level1ID], [Level2ID], [Level3ID], [IssueID], [ConsiderationID]), 0) "
        "WHERE [Total Votes] IS NOT "
        "IFNULL(RunTotal(4, [Level1ID], [Level2ID], [Level3ID], [IssueID], [ConsiderationID]), 0)",
        dbFailOnError);
    m_database.Execute(
        "UPDATE [Ballots Cast] SET [BallotsCast] = IFNULL(RunTotal(5, [Level1ID], [Level2ID], [Level3ID], [BallotID]), 0) "
        "WHERE [BallotsCast] IS NOT IFNULL(RunTotal(5, [Level1ID], [Level2ID], [Level3ID], [BallotID]), 0)",
        dbFailOnError);

    // Write-ins: once for each issue of a boundary that has a row, even when
    // the row is listed twice, in the order of each issue's first row, noted
    // by the update of [Total Undervotes] (its test asks every row).
    std::vector<std::pair<sqlite3_int64, const RowKey*>> withWriteIns;  // first row, key
    withWriteIns.reserve(run.writeInRows.size());
    for (const auto& [issue, first] : run.writeInRows)
        withWriteIns.emplace_back(first.first, &first.second);
    std::sort(withWriteIns.begin(), withWriteIns.end());
    CPreparedStatement writeIn(m_database, kInsertWriteIn);
    for (const auto& [row, key] : withWriteIns) {
        const RowKey& k = *key;
        InsertWriteIns(writeIn, CBoundaryKey(k[0], k[1], k[2]), k[3], *run.issues.at(k));
    }
}

// The check-in station's tables hold only what the results files gave: a row
// for every count.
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
    CPreparedStatement writeIn(m_database, kInsertWriteIn);
    for (const auto& [key, boundary] : m_totals) {
        for (const auto& [issueId, totals] : boundary.Issues) {
            const int issue = issueId.GetValue();
            issueRow.Bind(1, key.Level1ID).Bind(2, key.Level2ID).Bind(3, key.Level3ID).Bind(4, issue);
            issueRow.Bind(5, totals.Under).Bind(6, totals.Over).Bind(7, totals.Blank).Run();
            InsertWriteIns(writeIn, key, issue, totals);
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
}
