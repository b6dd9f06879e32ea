/*
 * Fills the version block from build constants.
 */
#include "election/util/AppVersion.h"

#include "MarvessaVersion.h"

// Weak, so a program's own ordinary definition replaces it at link time.
__attribute__((weak)) const char* ProgramProductName() {
    return MARVESSA_PRODUCT_NAME;
}

void ReadAppVersion(CAppVersion& version) {
    version.fixedInfo = CFixedFileInfo{};
    // The major number takes the high 16 bits and the minor the low: 2 and 5 give 0x00020005.
    version.fixedInfo.dwFileVersionMS = (MARVESSA_VERSION_MAJOR << 16) | MARVESSA_VERSION_MINOR;
    version.fixedInfo.dwFileVersionLS = (MARVESSA_VERSION_PATCH << 16) | MARVESSA_VERSION_BUILD;
    version.fixedInfo.dwProductVersionMS = version.fixedInfo.dwFileVersionMS;
    version.fixedInfo.dwProductVersionLS = version.fixedInfo.dwFileVersionLS;
    version.fixedInfo.dwFileType = 1;  // an application
    version.productName = ProgramProductName();
    version.legalNotice = MARVESSA_LEGAL_NOTICE;
}
