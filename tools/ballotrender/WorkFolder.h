#pragma once
// A folder of its own under the system's temporary folder for one sample's
// run of a picture tool (its medium, settings and election folders),
// removed with everything in it afterwards.

#include <filesystem>

class CWorkFolder {
public:
    // Throws std::runtime_error when no folder can be made.
    CWorkFolder();
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
