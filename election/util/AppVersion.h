#pragma once
// The running program's version block.

#include <cstdint>
#include <string>

// The 52-byte fixed version information, field for field.
struct CFixedFileInfo {
    std::uint32_t dwSignature = 0xFEEF04BD;
    std::uint32_t dwStrucVersion = 0x00010000;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0x3F;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 0;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(CFixedFileInfo) == 52);

struct CAppVersion {
    CFixedFileInfo fixedInfo;
    std::string productName;
    std::string legalNotice;
};

// Fills version with the running program's version block: the file version
// from the build, the program's product name and the legal notice.
void ReadAppVersion(CAppVersion& version);

// The product name of the running program. Each program defines its own; a
// program that does not (tests, tools) reports the system's name.
const char* ProgramProductName();
