// marvessa_workgroup <file> <user>: writes the workgroup file for user, with the
// password taken from the WorkspacePassword setting (never from the command
// line). Run at build time for the system folder, and again by an installer
// after the setting has been changed.

#include <cstdio>

#include "election/util/BuildSettings.h"
#include "platform/DaoException.h"
#include "platform/DaoWorkgroup.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <workgroup file> <user>\n", argv[0]);
        return 2;
    }
    try {
        WriteWorkgroupFile(argv[1], argv[2], WorkspacePassword());
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.GetMessage().c_str());
        return 1;
    }
    return 0;
}
