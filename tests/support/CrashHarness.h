#pragma once
// Storage actions run in a child process under the file layer's fault plan:
// the child dies of SIGKILL after a chosen file operation (or tears it, or
// sees it fail), the parent looks at what the files hold afterwards, as a
// program started again on the same folders would. Between runs a folder
// snapshot puts the starting state back.
//
// A typical loop:
//   const auto operations = crash::OperationsOf(prepare, action);
//   for (std::size_t n = 1; n <= operations.size(); ++n) {
//       prepare();
//       const crash::ChildRun run = crash::RunInChild(action, CFileFaultPlan::Action::killAfter, n);
//       ... start again and check, naming operations[n - 1] in the failure ...
//   }

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/FileFaultPlan.h"

namespace crash {

// Under the sanitizers, which make every run several times slower, a long
// loop may take every kSanitizedStride-th of its crash points; the plain
// build takes them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSanitizedStride = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kSanitizedStride = 4;
#else
constexpr std::size_t kSanitizedStride = 1;
#endif
#else
constexpr std::size_t kSanitizedStride = 1;
#endif

// What a child tells its parent before it dies: one line per Report (a
// ballot's serial once its append returned, a message shown, "done"). A
// reporter without a parent (fd -1) says nothing.
class Reporter {
public:
    explicit Reporter(int fd) : m_fd(fd) {}
    void Report(const std::string& line) const;

private:
    int m_fd;
};

using Body = std::function<void(const Reporter&)>;

struct ChildRun {
    bool killed = false;  // died of SIGKILL
    int exitCode = -1;    // when it ended by itself: 0, or 3 when the body threw
    std::string thrown;   // the text of what the body threw
    std::vector<std::string> reports;
};

// Runs body in a child with the fault plan armed as given. The child ends
// with 0 when body returns, 3 when it throws (its text reported as thrown).
ChildRun RunInChild(const Body& body, CFileFaultPlan::Action action = CFileFaultPlan::Action::none,
                    std::uint64_t n = 0, int error = 5 /* EIO */);

// The file operations body makes from the state prepare leaves, one trace
// line each ("7 write /path (120 bytes)"), counted in a child of their own.
// Fails the calling test when body throws.
std::vector<std::string> OperationsOf(const std::function<void()>& prepare, const Body& body);

// A folder tree's files and their bytes, put back exactly as they were.
class Snapshot {
public:
    // Takes the folders (each may be missing: it is then removed on Restore).
    explicit Snapshot(std::vector<std::filesystem::path> folders);
    void Restore() const;

private:
    struct Folder {
        std::filesystem::path path;
        bool existed;
        std::filesystem::path copy;
    };
    testsupport::TempDir m_store;
    std::vector<Folder> m_folders;
};

}  // namespace crash
