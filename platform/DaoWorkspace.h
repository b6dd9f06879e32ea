#pragma once
// The database workspace: a session of the workspace user, checked against
// the engine's system database (the workgroup file) when it is created. The
// engine's settings are process-wide: the system database named here is the
// one every workspace created afterwards is checked against.

#include <string>
#include <vector>

class CDaoDatabase;

class CDaoWorkspace {
public:
    CDaoWorkspace() = default;
    ~CDaoWorkspace();
    CDaoWorkspace(const CDaoWorkspace&) = delete;
    CDaoWorkspace& operator=(const CDaoWorkspace&) = delete;

    // Starting and ending the engine. Terminating forgets the system database.
    static void InitializeEngine();
    static void TerminateEngine();
    // The workgroup file every new workspace is checked against.
    static void SetSystemDB(const std::string& path);
    static std::string GetSystemDB();

    // Opens the session for user with password. Throws CDaoException when the
    // workgroup file is missing or unusable (daoWorkgroupUnusable) or when user
    // or password is not the one it holds (daoBadAccount).
    void Create(const std::string& name, const std::string& user, const std::string& password);
    // Adds the workspace to the engine's workspaces (kept for the callers'
    // sequence; the session is usable once created).
    void Append();
    bool IsOpen() const { return m_open; }
    // Closes every database opened in the workspace, then the session.
    void Close();

    const std::string& GetName() const { return m_name; }
    const std::string& GetUserName() const { return m_user; }

    // Transactions over the databases open in this workspace.
    void BeginTrans();
    void CommitTrans();
    void Rollback();

private:
    friend class CDaoDatabase;
    void Attach(CDaoDatabase* database);
    void Detach(CDaoDatabase* database);

    bool m_open = false;
    std::string m_name;
    std::string m_user;
    std::vector<CDaoDatabase*> m_databases;
};
