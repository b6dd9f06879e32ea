/*
 * Ties a mkdtemp folder to an object's lifetime; the destructor drops removal errors, since it
 * must not throw.
 */
#include "WorkFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

CWorkFolder::CWorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marvessa-pictures.XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a work folder");
    m_path = pattern;
}

CWorkFolder::~CWorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
