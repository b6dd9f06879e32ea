#pragma once
// An election database for a test: a copy of the built template of the
// terminal or the check-in station, opened through the workgroup file
// beside it, with the program variant set to match.

#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "election/util/BuildSettings.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoException.h"
#include "platform/DaoWorkspace.h"

namespace testsupport {

inline std::filesystem::path SystemFolder(ProgramVariant variant) {
    std::filesystem::path system = std::filesystem::path(MARVESSA_BINARY_DIR) / "system";
    return variant == ProgramVariant::CheckIn ? system / "checkin" : system;
}

class ElectionDatabase {
public:
    explicit ElectionDatabase(ProgramVariant variant = ProgramVariant::Terminal) : m_previous(GetProgramVariant()) {
        SetProgramVariant(variant);
        std::filesystem::copy_file(SystemFolder(variant) / "election.mdb", m_dir / "election.mdb");
        CDaoWorkspace::InitializeEngine();
        CDaoWorkspace::SetSystemDB((SystemFolder(variant) / "Tessaly.MDW").string());
        m_workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
        m_workspace.Append();
        m_database = std::make_unique<CDaoDatabase>(&m_workspace);
        m_database->Open((m_dir / "election.mdb").string());
    }
    ~ElectionDatabase() {
        m_database.reset();
        m_workspace.Close();
        SetProgramVariant(m_previous);
    }

    CDaoDatabase* db() { return m_database.get(); }
    std::filesystem::path path() const { return m_dir / "election.mdb"; }

private:
    ProgramVariant m_previous;
    TempDir m_dir;
    CDaoWorkspace m_workspace;
    std::unique_ptr<CDaoDatabase> m_database;
};

}  // namespace testsupport
