// Loaded into a program under test with LD_PRELOAD, to end it with SIGKILL
// right after a chosen change to one of its files, as a power cut or a crash
// at that instant would. The program itself carries nothing for this: the
// calls it makes to the C library pass through here first.
//
//   FILE_DEATH_FOLDERS  folders (':'-separated) whose files are watched;
//                       changes elsewhere pass unwatched
//   FILE_DEATH_AT       "<operation>:<path ending>:<n>": the process dies
//                       right after the nth watched <operation> on a path
//                       that ends so ("write:media/election.brs:3"); the
//                       operation "torn-write" instead writes only the
//                       first half of that write before dying
//   FILE_DEATH_LOG      a file that gets one line per watched change,
//                       "<operation> <path>", as it happens
//
// Operations: create, write, sync, rename, remove, truncate, make-folder.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The parsed FILE_DEATH_AT. While set is false no operation matches, so the program runs to its
// normal end and changes are at most logged.
struct Rule {
    bool set = false;
    bool torn = false;
    std::string operation;
    std::string ending;
    long n = 0;
};

// Counts only operations that match the rule in both name and path ending, not all watched ones.
// It is atomic so that, with several threads writing, exactly one of them sees the count reach n.
std::atomic<long> g_matches{0};

// Parsed once, on the first watched change, and kept; setting the variable later in the same
// process has no effect.
const Rule& TheRule() {
    static const Rule rule = [] {
        Rule r;
        const char* text = std::getenv("FILE_DEATH_AT");
        if (!text)
            return r;
        const std::string at = text;
        // The first and the last colon delimit the fields, so the path ending may itself contain
        // colons. For "write:media/election.brs:3" they stand at 5 and 24, which gives the ending
        // "media/election.brs" and n = 3. With fewer than two colons the rule stays unset.
        const std::size_t first = at.find(':');
        const std::size_t last = at.rfind(':');
        if (first == std::string::npos || last == first)
            return r;
        r.operation = at.substr(0, first);
        // A torn write is matched and counted as an ordinary "write"; only the torn flag makes
        // Written cut it short.
        if (r.operation == "torn-write") {
            r.operation = "write";
            r.torn = true;
        }
        r.ending = at.substr(first + 1, last - first - 1);
        r.n = std::atol(at.c_str() + last + 1);
        // atol gives 0 for text that is not a number, so such a count leaves the rule unset, as
        // does a negative one.
        r.set = r.n > 0;
        return r;
    }();
    return rule;
}

// Compares plain text prefixes against paths that Absolute or PathOf already resolved, so folders
// must be given as absolute paths without symbolic links. With no folders set, nothing is watched
// or logged.
bool Watched(const std::string& path) {
    static const std::string folders = [] {
        const char* text = std::getenv("FILE_DEATH_FOLDERS");
        return std::string(text ? text : "");
    }();
    if (folders.empty() || path.empty())
        return false;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // An empty entry, as from "::" or a trailing colon, is skipped, because an empty prefix
        // would match every path.
        if (!folder.empty() && path.compare(0, folder.size(), folder) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The path with its folder resolved, as /proc names an open file.
std::string Absolute(int dirFd, const char* path) {
    if (!path)
        return {};
    std::string full = path;
    // A relative path is joined to the working directory, or to the folder open as dirFd, whose
    // name comes from /proc.
    if (full.empty() || full[0] != '/') {
        char base[PATH_MAX];
        if (dirFd == AT_FDCWD) {
            if (!::getcwd(base, sizeof base))
                return full;
            full = std::string(base) + "/" + full;
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
            const ssize_t length = ::readlink(link, base, sizeof base - 1);
            if (length <= 0)
                return full;
            full = std::string(base, static_cast<std::size_t>(length)) + "/" + full;
        }
    }
    // Only the folder part goes through realpath, since the last component may not exist yet
    // (create, rename) or may be a link that is itself being removed. From /tmp/t, "a/../b.txt"
    // becomes "/tmp/t/b.txt" if the folder a exists. If the folder can't be resolved, the joined
    // path is used as it is.
    const std::size_t slash = full.find_last_of('/');
    char resolved[PATH_MAX];
    if (slash != std::string::npos && ::realpath(full.substr(0, slash == 0 ? 1 : slash).c_str(), resolved))
        return std::string(resolved) + full.substr(slash);
    return full;
}

// Gives an empty string, hence unwatched, for a descriptor that isn't open. Pipes and sockets
// yield names such as "pipe:[123]", which begin with no absolute folder. readlink adds no
// terminating zero, so the length sets the end.
std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

void Log(const char* operation, const std::string& path) {
    const char* file = std::getenv("FILE_DEATH_LOG");
    if (!file)
        return;
    const std::string line = std::string(operation) + " " + path + "\n";
    // Raw system calls bypass the wrappers below; going through open and write here would log the
    // logging itself, without end, if the log lay in a watched folder.
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (fd < 0)
        return;
    ::syscall(SYS_write, fd, line.data(), line.size());
    ::syscall(SYS_close, fd);
}

// SIGKILL can't be caught, so no handlers, destructors or stdio flushes run, and data still in the
// program's own buffers is lost.
[[noreturn]] void Die() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);
}

// Whether this watched operation is the one the process dies after.
bool IsTheOne(const char* operation, const std::string& path) {
    // Logged before the change is carried out, so the fatal operation is the last one logged by
    // its thread.
    Log(operation, path);
    const Rule& rule = TheRule();
    if (!rule.set || rule.operation != operation || path.size() < rule.ending.size() ||
        path.compare(path.size() - rule.ending.size(), rule.ending.size(), rule.ending) != 0)
        return false;
    // Equality, not >=, picks a single operation: with n = 3 the first two matches return false
    // and the third true.
    return ++g_matches == rule.n;
}

// RTLD_NEXT searches the libraries after this one; a plain lookup could find the wrapper itself
// and recurse. Callers keep the result in a static, so each looks it up once.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Carries out a change, then dies when it was the chosen one.
template <class Call>
auto Watch(const char* operation, const std::string& path, Call call) -> decltype(call()) {
    // Path lookup, counting and logging all precede the call, so they can't overwrite the errno it
    // leaves. The result isn't examined: a call that fails counts too.
    if (!Watched(path))
        return call();
    const bool dies = IsTheOne(operation, path);
    const auto result = call();
    if (dies)
        Die();
    return result;
}

int OpenWith(const char* name, int dirFd, const char* path, int flags, mode_t mode) {
    using OpenAt = int (*)(int, const char*, int, ...);
    static const OpenAt real = Next<OpenAt>(name);
    auto call = [&] { return real(dirFd, path, flags, mode); };
    // Opens without O_CREAT change nothing here and pass uncounted. With it, an open counts as
    // "create" even if the file already exists.
    if (!(flags & O_CREAT))
        return call();
    return Watch("create", Absolute(dirFd, path), call);
}

// Shared by write and the two pwrite forms; the write pointer and at are used only when positioned
// is true.
ssize_t Written(int fd, const void* data, size_t size, ssize_t (*write)(int, const void*, size_t, off_t), off_t at,
                bool positioned) {
    static const auto plain = Next<ssize_t (*)(int, const void*, size_t)>("write");
    auto call = [&](size_t count) { return positioned ? write(fd, data, count, at) : plain(fd, data, count); };
    const std::string path = PathOf(fd);
    if (!Watched(path))
        return call(size);
    const bool dies = IsTheOne("write", path);
    // A one-byte write can't be halved, so it is carried out whole before the death. Of 7 bytes, 3
    // are written.
    if (dies && TheRule().torn && size > 1) {
        call(size / 2);
        ::fsync(fd);
        Die();
    }
    const ssize_t result = call(size);
    if (dies)
        Die();
    return result;
}

}  // namespace

extern "C" {

// All three open forms end in an openat call; AT_FDCWD makes a relative path start from the
// working directory, as open does.
int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument exists only when the flags call for it; reading it otherwise would be
    // undefined, so it stays 0.
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return OpenWith("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return OpenWith("openat64", AT_FDCWD, path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return OpenWith("openat", dirFd, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    return Written(fd, data, size, nullptr, 0, false);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Written(fd, data, size, real, at, true);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return Written(fd, data, size, real, at, true);
}

// Counted as "sync", the same as fdatasync, so a rule's count runs across both.
int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    return Watch("sync", PathOf(fd), [&] { return real(fd); });
}

int fdatasync(int fd) {
    static const auto real = Next<int (*)(int)>("fdatasync");
    return Watch("sync", PathOf(fd), [&] { return real(fd); });
}

int ftruncate(int fd, off_t length) {
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    return Watch("truncate", PathOf(fd), [&] { return real(fd, length); });
}

int ftruncate64(int fd, off_t length) {
    static const auto real = Next<int (*)(int, off_t)>("ftruncate64");
    return Watch("truncate", PathOf(fd), [&] { return real(fd, length); });
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const std::string target = Absolute(AT_FDCWD, to);
    // The new name decides when it is watched, so replacing a file through a temporary one matches
    // the final name. Otherwise the old name is used, which catches moves out of a watched folder.
    // Either way one rename counts once.
    return Watch("rename", Watched(target) ? target : Absolute(AT_FDCWD, from), [&] { return real(from, to); });
}

int link(const char* existing, const char* name) {
    static const auto real = Next<int (*)(const char*, const char*)>("link");
    // A hard link counts as a "rename" under its new name, since it too makes a file appear there
    // in one step; the existing name is not checked.
    return Watch("rename", Absolute(AT_FDCWD, name), [&] { return real(existing, name); });
}

int unlink(const char* path) {
    static const auto real = Next<int (*)(const char*)>("unlink");
    return Watch("remove", Absolute(AT_FDCWD, path), [&] { return real(path); });
}

// Also covers folders removed with AT_REMOVEDIR, counted as "remove" like files.
int unlinkat(int dirFd, const char* path, int flags) {
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    return Watch("remove", Absolute(dirFd, path), [&] { return real(dirFd, path, flags); });
}

int mkdir(const char* path, mode_t mode) {
    static const auto real = Next<int (*)(const char*, mode_t)>("mkdir");
    return Watch("make-folder", Absolute(AT_FDCWD, path), [&] { return real(path, mode); });
}

}  // extern "C"
