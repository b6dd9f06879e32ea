/*
 * Opens a session once its account passes the workgroup check, then hands transactions and closing
 * on to the attached databases. The workgroup path is shared by all workspaces and guarded by a
 * mutex; the list of databases belongs to each workspace.
 */
#include "platform/DaoWorkspace.h"

#include <algorithm>
#include <mutex>

#include "platform/DaoDatabase.h"
#include "platform/DaoException.h"
#include "platform/DaoWorkgroup.h"

namespace {

std::mutex g_engineMutex;
std::string g_systemDB;

}  // namespace

CDaoWorkspace::~CDaoWorkspace() {
    try {
        // An exception leaving a destructor would end the process, so it is swallowed here.
        Close();
    } catch (...) {
    }
}

void CDaoWorkspace::InitializeEngine() {}

void CDaoWorkspace::TerminateEngine() {
    std::lock_guard lock(g_engineMutex);
    g_systemDB.clear();
}

void CDaoWorkspace::SetSystemDB(const std::string& path) {
    std::lock_guard lock(g_engineMutex);
    g_systemDB = path;
}

std::string CDaoWorkspace::GetSystemDB() {
    std::lock_guard lock(g_engineMutex);
    return g_systemDB;
}

void CDaoWorkspace::Create(const std::string& name, const std::string& user, const std::string& password) {
    std::string systemDB = GetSystemDB();
    if (systemDB.empty())
        ThrowDaoException(daoWorkgroupUnusable, "No workgroup information file is set.");
    // Throws on a bad file or account before any member changes, so a failed call leaves the
    // workspace as it was.
    CheckWorkgroupAccount(systemDB, user, password);
    m_name = name;
    m_user = user;
    m_open = true;
}

void CDaoWorkspace::Append() {
    if (!m_open)
        ThrowDaoException(daoNotOpen, "The workspace is not open.");
}

void CDaoWorkspace::Close() {
    // Detach alters the list, so the loop takes the last entry afresh each time. It ends only if
    // Close detaches the database.
    while (!m_databases.empty())
        m_databases.back()->Close();
    m_open = false;
}

void CDaoWorkspace::BeginTrans() {
    for (CDaoDatabase* database : m_databases)
        database->Execute("BEGIN");
}

void CDaoWorkspace::CommitTrans() {
    for (CDaoDatabase* database : m_databases)
        database->Execute("COMMIT");
}

void CDaoWorkspace::Rollback() {
    for (CDaoDatabase* database : m_databases)
        database->Execute("ROLLBACK");
}

void CDaoWorkspace::Attach(CDaoDatabase* database) {
    m_databases.push_back(database);
}

void CDaoWorkspace::Detach(CDaoDatabase* database) {
    m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), database), m_databases.end());
}
