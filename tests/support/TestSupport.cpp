/*
 * Gives tests private folders, a settings root of their own, and simple file access. TempDir and
 * ScopedRegistryRoot take their resource in the constructor and give it back in the destructor,
 * while the file helpers throw when a read or write fails.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "marvessa-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself and creates the folder under that name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

ScopedRegistryRoot::ScopedRegistryRoot() : m_fresh(std::in_place) {
    m_root = m_fresh->path();
    if (const char* previous = std::getenv("MARVESSA_REGISTRY")) {
        // Copied, since the pointer from getenv may not survive the setenv below. The separate
        // flag tells a variable set to nothing from one not set.
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("MARVESSA_REGISTRY", m_root.c_str(), 1);
}

ScopedRegistryRoot::ScopedRegistryRoot(fs::path root) : m_root(std::move(root)) {
    if (const char* previous = std::getenv("MARVESSA_REGISTRY")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("MARVESSA_REGISTRY", m_root.c_str(), 1);
}

// Nested objects must end in reverse order, or an older root comes back too late.
ScopedRegistryRoot::~ScopedRegistryRoot() {
    if (m_hadPrevious)
        setenv("MARVESSA_REGISTRY", m_previous.c_str(), 1);
    else
        unsetenv("MARVESSA_REGISTRY");
}

fs::path ArtifactPath(const std::string& name) {
    const char* chosen = std::getenv("MARVESSA_ARTIFACTS_DIR");
    // A variable that is set but empty counts as not set.
    fs::path path = fs::path(chosen && *chosen ? chosen : MARVESSA_ARTIFACTS_DIR) / name;
    fs::create_directories(path.parent_path());
    return path;
}

fs::path SourcePath(const std::string& relative) {
    return fs::path(MARVESSA_SOURCE_DIR) / relative;
}

void SaveFuzzSeed(const std::string& target, const std::string& name, const std::string& bytes) {
    // A seed under a name no target has would never be fuzzed.
    EXPECT_TRUE(fs::exists(SourcePath("tests/fuzz/fuzz_" + target + ".cpp")))
        << "no fuzz target fuzz_" << target << " for the seed " << name;
    // The seed is written even when the check above fails.
    WriteFileBytes(ArtifactPath("fuzz-seeds/" + target + "/" + name), bytes);
}

std::string ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace testsupport
