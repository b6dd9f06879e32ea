/*
 * Makes file changes through POSIX calls and, while a fault plan is active, asks that plan first.
 * With no active plan a function goes straight to the system call; otherwise Gated gets a verdict
 * and refuses the call, makes it, or ends the process. Write follows its own version of that path,
 * because a write can also be shortened or torn, and it reports the bytes written so that space
 * budgets shrink. WriteAll and the folder syncs rest on Write and Sync, so the plan sees their
 * steps too.
 */
#include "platform/FileCalls.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/FileFaultPlan.h"

namespace FileCalls {

namespace {

using Plan = CFileFaultPlan;

// The path an open descriptor stands for, for the fault plan's folders and trace.
std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the length it returns delimits the name. If it fails,
    // the /proc link itself serves as the path.
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string(link);
}

// Runs one operation under the fault plan: refused, or carried out and then
// perhaps the end of the process.
template <class Call>
auto Gated(Plan::Operation operation, const std::string& path, Call call) -> decltype(call()) {
    const Plan::Verdict verdict = Plan::Before(operation, path);
    if (verdict.kind == Plan::Verdict::refuse) {
        // Setting errno makes a refusal look to the caller like a failed system call.
        errno = verdict.error;
        return -1;
    }
    if (verdict.kind == Plan::Verdict::tear)
        Plan::Die();  // an operation that cannot be cut in half is not made at all
    const auto result = call();
    if (verdict.killAfterwards)
        Plan::Die();
    return result;
}

}  // namespace

int Open(const std::string& path, int flags, mode_t mode) {
    auto call = [&] {
        int fd;
        // The retry sits inside the call, so an interrupted open still counts as one operation in
        // the plan.
        do {
            fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    if (!(flags & O_CREAT) || !Plan::Active())
        return call();
    return Gated(Plan::Operation::create, path, call);
}

int MakeTemporary(std::string& pattern) {
    // The chosen name overwrites the XXXXXX in the string's own buffer, leaving its length
    // unchanged. The plan is asked earlier, so its trace shows the pattern, not the final name.
    auto call = [&] { return ::mkostemp(pattern.data(), O_CLOEXEC); };
    return Plan::Active() ? Gated(Plan::Operation::create, pattern, call) : call();
}

ssize_t Write(int fd, const void* data, std::size_t size) {
    if (!Plan::Active())
        return ::write(fd, data, size);
    const std::string path = PathOf(fd);
    const Plan::Verdict verdict = Plan::Before(Plan::Operation::write, path, size);
    if (verdict.kind == Plan::Verdict::refuse) {
        errno = verdict.error;
        return -1;
    }
    if (verdict.kind == Plan::Verdict::tear) {
        // A 9-byte write leaves 4 bytes behind; a 1-byte write leaves none.
        if (size > 1 && ::write(fd, data, size / 2) > 0)
            ::fsync(fd);  // the torn half is what a power cut may leave on the disk
        Plan::Die();
    }
    const std::size_t allowed = static_cast<std::size_t>(verdict.allowed);
    // The budget is spent. A write of zero bytes is let through, since it needs no space.
    if (allowed == 0 && size > 0) {
        errno = ENOSPC;
        return -1;
    }
    // With 100 bytes of budget left, a 120-byte write puts down at most 100, as on a disk that is
    // filling up. If all 100 go through, WriteAll comes back with the other 20 and gets ENOSPC.
    const ssize_t written = ::write(fd, data, allowed < size ? allowed : size);
    if (written > 0)
        Plan::Wrote(path, static_cast<std::uint64_t>(written));
    if (verdict.killAfterwards)
        Plan::Die();
    return written;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = Write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO is supplied; trying again could loop for
        // ever.
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

int Sync(int fd) {
    if (!Plan::Active())
        return ::fsync(fd);
    return Gated(Plan::Operation::sync, PathOf(fd), [fd] { return ::fsync(fd); });
}

int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = Sync(fd);
    // close may change errno, so the value left by Sync is kept across it for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

int SyncParentFolder(const std::string& path) {
    return SyncFolder(ParentFolder(path));
}

int Rename(const std::string& from, const std::string& to) {
    auto call = [&] { return ::rename(from.c_str(), to.c_str()); };
    // The plan judges a rename by its target, so a limit on the folder receiving the file applies.
    return Plan::Active() ? Gated(Plan::Operation::rename, to, call) : call();
}

int Link(const std::string& existing, const std::string& name) {
    auto call = [&] { return ::link(existing.c_str(), name.c_str()); };
    // A link counts as a rename under the new name.
    return Plan::Active() ? Gated(Plan::Operation::rename, name, call) : call();
}

int Remove(const std::string& path) {
    auto call = [&] { return ::unlink(path.c_str()); };
    return Plan::Active() ? Gated(Plan::Operation::remove, path, call) : call();
}

int RemoveAt(int dirFd, const char* name, int flags, const std::string& path) {
    auto call = [&] { return ::unlinkat(dirFd, name, flags); };
    if (!Plan::Active())
        return call();
    // Only the plan uses path; the removal itself goes by dirFd and name.
    return Gated(flags & AT_REMOVEDIR ? Plan::Operation::removeFolder : Plan::Operation::remove, path, call);
}

int Truncate(int fd, off_t length) {
    auto call = [&] {
        int result;
        do {
            result = ::ftruncate(fd, length);
        } while (result != 0 && errno == EINTR);
        return result;
    };
    return Plan::Active() ? Gated(Plan::Operation::truncate, PathOf(fd), call) : call();
}

int MakeFolder(const std::string& path, mode_t mode) {
    auto call = [&] { return ::mkdir(path.c_str(), mode); };
    return Plan::Active() ? Gated(Plan::Operation::makeFolder, path, call) : call();
}

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderSpace(const std::string& folder, Space& space) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return false;
    space.freeBytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    space.writable = !(info.f_flag & ST_RDONLY) && ::access(folder.c_str(), W_OK) == 0;
    // The plan can only lower these figures, never raise them.
    if (Plan::Active())
        Plan::AdjustSpace(folder, space.freeBytes, space.writable);
    return true;
}

}  // namespace FileCalls
