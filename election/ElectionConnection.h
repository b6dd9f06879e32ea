#pragma once
// A connection of its own to an election folder's "election.mdb", for work
// done beside the election document's connection (the totals report, the
// results upload, each on its worker): the program's workspace, the database
// opened shared and writable. Closing it (or letting it go) closes the
// database, then the workspace.

#include <string>

#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"

class CElectionConnection {
public:
    // electionFolder ends with a slash. The database's failures to open are thrown.
    explicit CElectionConnection(const std::string& electionFolder);
    CElectionConnection(const CElectionConnection&) = delete;
    CElectionConnection& operator=(const CElectionConnection&) = delete;

    CDaoDatabase& Database() { return m_database; }
    void Close();

private:
    CDaoWorkspace m_workspace;  // made first, closed last
    CDaoDatabase m_database;
};
