#pragma once
// An open election database: an SQLite file reached through a workspace.
// Statements are run with their values bound, never pasted into their text.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/DaoFieldExchange.h"

struct sqlite3;
struct sqlite3_stmt;
class CDaoWorkspace;

// Options of Execute.
enum { dbFailOnError = 0x80 };

// A prepared statement, finalized when it goes.
struct CDaoStatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
};
using CDaoStatement = std::unique_ptr<sqlite3_stmt, CDaoStatementDeleter>;

// Named values for a statement's :Name markers.
using CDaoParameters = std::vector<std::pair<std::string, CDaoValue>>;

class CDaoDatabase {
public:
    explicit CDaoDatabase(CDaoWorkspace* workspace);
    ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens an existing database file shared (or exclusive) for reading and
    // writing (or reading only). The workspace must be open. Throws
    // CDaoException: daoFileNotFound for a missing file, the engine's code for
    // a file that is not a database.
    void Open(const std::string& path, bool exclusive = false, bool readOnly = false,
              const std::string& connect = "");
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& GetName() const { return m_path; }
    // The workspace whose transactions cover this database.
    CDaoWorkspace* GetWorkspace() const { return m_workspace; }

    // Runs one statement; markers :Name take the values of parameters. Every
    // failure is thrown (the statement either does all its work or none).
    void Execute(const std::string& sql, int options = dbFailOnError);
    void Execute(const std::string& sql, const CDaoParameters& parameters, int options = dbFailOnError);
    long GetRecordsAffected() const { return m_recordsAffected; }

    // For the record sets of this layer.
    sqlite3* Handle() const { return m_db; }
    [[noreturn]] void ThrowEngineError(int code) const;
    // Prepares one statement; throws the engine's error.
    sqlite3_stmt* Prepare(const std::string& sql) const;

private:
    CDaoWorkspace* m_workspace;
    sqlite3* m_db = nullptr;
    std::string m_path;
    long m_recordsAffected = 0;
};

// "[Name]" -> "Name"; other text unchanged.
std::string DaoStripBrackets(const std::string& name);
// Binds a value to a statement marker (1-based). Throws the engine's error.
void DaoBindValue(const CDaoDatabase& database, sqlite3_stmt* statement, int index, const CDaoValue& value);
// Reads a result column as a value.
CDaoValue DaoColumnValue(sqlite3_stmt* statement, int column);
