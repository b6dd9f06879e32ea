#pragma once
// Shared by the record-file tests: an election header, the two copy folders
// and a way to catch the text of a failure.

#include <filesystem>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "election/ElectionHeader.h"
#include "election/util/APPException.h"

namespace recordtest {

inline CElectionHeader ExampleHeader() {
    CElectionHeader header;
    header.systemCode = "ZTK";
    header.ElectionID = 12;
    header.Description = "General";
    header.VoteCenterKey = 3;
    header.VoteCenterLabel = "North 7";
    header.CounterBatchKey = 41;
    header.CounterBatchId = 1;
    header.DownloadVersion = 2;
    header.pollStatus = 3;
    return header;
}

// The text a handler would show for what the call throws; "" when it returns.
inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CException& e) {
        return CaughtErrorText(e);
    }
    return "";
}

// A main folder (internal disk) and a secondary folder (medium) in a fresh temporary folder.
struct CopyFolders {
    testsupport::TempDir dir;
    std::string main = dir.folder() + "election/";
    std::string medium = dir.folder() + "medium/";
    std::filesystem::path MainFile(const std::string& name) const { return main + name; }
    std::filesystem::path MediumFile(const std::string& name) const { return medium + name; }
};

}  // namespace recordtest
