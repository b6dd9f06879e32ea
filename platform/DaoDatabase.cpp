/*
 * Opens one SQLite connection for a workspace and runs single statements on it, with values going
 * in through markers and coming out as CDaoValue. Open has to succeed first, because Prepare
 * refuses to work without a connection and Execute goes through Prepare. Execute checks markers
 * and parameters against each other, binds, steps to the end and keeps the change count. Engine
 * failures become a CDaoException with source "SQLite", while faults found here go through
 * ThrowDaoException.
 */
#include "platform/DaoDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>

#include "platform/DaoException.h"
#include "platform/DaoWorkspace.h"

namespace {

// Milliseconds SQLite keeps retrying a locked database before the call fails as busy: 10 seconds.
const int kBusyTimeoutMs = 10000;

}  // namespace

// The length test guards front and back, which need a non-empty string. "[]" gives an empty name,
// and a lone "[" comes back as it is.
std::string DaoStripBrackets(const std::string& name) {
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        return name.substr(1, name.size() - 2);
    return name;
}

void CDaoStatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

CDaoDatabase::CDaoDatabase(CDaoWorkspace* workspace) : m_workspace(workspace) {}

CDaoDatabase::~CDaoDatabase() {
    Close();
}

// While a connection is open, code and text come from its last error, and the argument counts only
// without one. Call this before another engine call on the connection can replace that error.
void CDaoDatabase::ThrowEngineError(int code) const {
    std::string text = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    throw CDaoException(m_db ? sqlite3_extended_errcode(m_db) : code, text, "SQLite");
}

void CDaoDatabase::Open(const std::string& path, bool exclusive, bool readOnly, const std::string&) {
    if (!m_workspace || !m_workspace->IsOpen())
        ThrowDaoException(daoNotOpen, "The workspace is not open.");
    if (m_db)
        Close();
    // Tested ahead of the engine so that a missing file, or a directory, gives daoFileNotFound
    // instead of an engine code.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        ThrowDaoException(daoFileNotFound, "Could not find file '" + path + "'.");
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // SQLite may hand back a handle even when opening fails, so the text is copied from it before
    // it is closed.
    if (rc != SQLITE_OK) {
        std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw CDaoException(rc, text, "SQLite");
    }
    // Set before the checks below, because Execute reaches the connection through m_db.
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        // Reading the schema is what tells a database from any other file.
        Execute("PRAGMA schema_version");
        if (exclusive)
            Execute("PRAGMA locking_mode = EXCLUSIVE");
    } catch (...) {
        // Attach has not run yet, so the handle is closed directly, without the Detach that Close
        // would do.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    m_workspace->Attach(this);
}

void CDaoDatabase::Close() {
    if (!m_db)
        return;
    // If a statement is still alive, sqlite3_close_v2 puts off the real closing until that
    // statement is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (m_workspace)
        m_workspace->Detach(this);
}

// The caller owns the returned statement and has to finalize it, which wrapping it in
// CDaoStatement does.
sqlite3_stmt* CDaoDatabase::Prepare(const std::string& sql) const {
    if (!m_db)
        ThrowDaoException(daoNotOpen, "The database is not open.");
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
    if (rc != SQLITE_OK)
        ThrowEngineError(rc);
    // One statement per call: text after the first statement is refused.
    for (; tail && *tail; ++tail) {
        // Blanks and semicolons may follow, as in "DELETE FROM T; ", but a comment after the
        // semicolon is refused like a second statement.
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
            sqlite3_finalize(statement);
            ThrowDaoException(daoTypeMismatch, "Only one statement can be run at a time.");
        }
    }
    if (!statement)
        ThrowDaoException(daoTypeMismatch, "The statement is empty.");
    return statement;
}

// SQLITE_TRANSIENT makes SQLite copy text and bytes during the call, so value may be a temporary
// that is gone before the statement runs.
void DaoBindValue(const CDaoDatabase& database, sqlite3_stmt* statement, int index, const CDaoValue& value) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(statement, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(statement, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text64(statement, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&value))
        rc = sqlite3_bind_blob64(statement, index, b->data(), b->size(), SQLITE_TRANSIENT);
    else
        rc = sqlite3_bind_null(statement, index);
    if (rc != SQLITE_OK)
        database.ThrowEngineError(rc);
}

// Goes by the type of the stored value, since one SQLite column can hold different types. Columns
// count from 0, unlike markers.
CDaoValue DaoColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(statement, column)};
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(statement, column);
        // Asked after sqlite3_column_text, so that it is the length of the UTF-8 form just
        // fetched.
        int length = sqlite3_column_bytes(statement, column);
        return std::string(reinterpret_cast<const char*>(text), text ? static_cast<std::size_t>(length) : 0);
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        int length = sqlite3_column_bytes(statement, column);
        if (!bytes || length <= 0)
            return std::vector<std::uint8_t>{};
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }
    default:
        return std::monostate{};
    }
}

void CDaoDatabase::Execute(const std::string& sql, int options) {
    Execute(sql, CDaoParameters{}, options);
}

void CDaoDatabase::Execute(const std::string& sql, const CDaoParameters& parameters, int) {
    CDaoStatement statement(Prepare(sql));
    int count = sqlite3_bind_parameter_count(statement.get());
    for (int index = 1; index <= count; ++index) {
        // The marker name includes its prefix, so marker + 1 skips the colon: parameter "[Id]"
        // matches ":Id". Case has to agree, and of two parameters with one name the later wins.
        const char* marker = sqlite3_bind_parameter_name(statement.get(), index);
        const CDaoParameters::value_type* found = nullptr;
        for (const auto& parameter : parameters)
            if (marker && DaoStripBrackets(parameter.first) == marker + 1)
                found = &parameter;
        if (!found)
            ThrowDaoException(daoTooFewParameters, "Too few parameters. Expected " + std::to_string(count) + ".");
        DaoBindValue(*this, statement.get(), index, found->second);
    }
    // The reverse check: a parameter without a marker is refused before the statement has run, so
    // a misspelt name changes nothing.
    for (const auto& parameter : parameters)
        if (sqlite3_bind_parameter_index(statement.get(), (":" + DaoStripBrackets(parameter.first)).c_str()) == 0)
            ThrowDaoException(daoItemNotFound, "Item not found in this collection: " + parameter.first + ".");
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        ThrowEngineError(rc);
    m_recordsAffected = sqlite3_changes(m_db);
}
