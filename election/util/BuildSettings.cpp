#include "election/util/BuildSettings.h"

// Until the settings store is in place these are the system's default values.
std::string RecordCipherKey() {
    return "K7391pQ2";
}

std::string WorkspacePassword() {
    return "qrtWELKO";
}
