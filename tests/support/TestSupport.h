#pragma once
// Helpers shared by every test program.

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder as a string that ends with a separator.
    std::string folder() const { return m_path.string() + "/"; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Points MARVESSA_REGISTRY at a fresh, empty settings store (or at the given
// one, which it leaves in place) for the life of the object and restores the
// previous root afterwards.
class ScopedRegistryRoot {
public:
    ScopedRegistryRoot();
    explicit ScopedRegistryRoot(std::filesystem::path root);
    ~ScopedRegistryRoot();
    ScopedRegistryRoot(const ScopedRegistryRoot&) = delete;
    ScopedRegistryRoot& operator=(const ScopedRegistryRoot&) = delete;
    const std::filesystem::path& path() const { return m_root; }

private:
    std::optional<TempDir> m_fresh;
    std::filesystem::path m_root;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// build/artifacts/<name>: where tests leave files a person may want to inspect
// (the folder named by MARVESSA_ARTIFACTS_DIR instead, when it is set, so that
// two runs can be compared).
std::filesystem::path ArtifactPath(const std::string& name);

// The source tree's root, for sample data under tools/ and tests/.
std::filesystem::path SourcePath(const std::string& relative);

// A seed for the fuzz target fuzz_<target>: written to
// build/artifacts/fuzz-seeds/<target>/<name>. A target without a fuzz program
// fails the test.
void SaveFuzzSeed(const std::string& target, const std::string& name, const std::string& bytes);

std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testsupport
