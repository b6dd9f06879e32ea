/*
 * Opens election.mdb through a workspace of its own, which must be created and appended before the
 * database opens and is closed after it.
 */
#include "election/ElectionConnection.h"

#include "election/util/BuildSettings.h"

CElectionConnection::CElectionConnection(const std::string& electionFolder) : m_database(&m_workspace) {
    m_workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
    m_workspace.Append();
    m_database.Open(electionFolder + "election.mdb", false, false, "");
}

void CElectionConnection::Close() {
    m_database.Close();
    m_workspace.Close();
}
