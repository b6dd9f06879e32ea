/*
 * Builds folder paths, empties folder trees, renames things out of the way and answers simple
 * questions about files. Calls that change the disk go through FileCalls, while looking and
 * listing use POSIX directly. DeleteDirectoryTree first checks its target against the root and the
 * home folder, then hands an open descriptor to the recursive EmptyFolderAt. MoveAside takes its
 * new name from AsideName, which probes for a free one with PathExists. Nothing is kept between
 * calls, so each answer holds just for the moment it was taken.
 */
#include "election/util/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "election/util/APPException.h"
#include "platform/FileCalls.h"

namespace {

// Uses lstat, so a dangling symbolic link still counts as existing and its name as taken.
bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Prefers a non-empty HOME, then the user database; an empty result means neither gave a folder,
// and the caller then skips its home check.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// Compares device and inode after following links, so two spellings of one folder match. If either
// path cannot be examined the answer is false.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Empties the folder open as dirFd. Works relative to the open folder so a
// symbolic link swapped in for a subfolder is never followed.
void EmptyFolderAt(int dirFd, const std::string& folder) {
    // closedir closes the descriptor that fdopendir was given, so the scan gets a duplicate; dirFd
    // stays open for the calls below and remains the caller's to close.
    int scanFd = dup(dirFd);
    if (scanFd < 0)
        ThrowInternalError();
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(scanFd));
    if (!dir) {
        close(scanFd);
        ThrowInternalError();
    }
    while (dirent* entry = readdir(dir.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info;
        // Examines the entry itself, so a link to a folder is not seen as a folder and goes to the
        // plain removal branch.
        if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            ThrowInternalError();
        if (S_ISDIR(info.st_mode)) {
            // If the folder was replaced by a link since the check above, O_NOFOLLOW makes this
            // open fail instead of leading out of the tree.
            int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                ThrowInternalError();
            try {
                EmptyFolderAt(childFd, folder + name + "/");
            } catch (...) {
                close(childFd);
                throw;
            }
            close(childFd);
            // A folder can be removed only once it is empty, hence after the recursion.
            if (FileCalls::RemoveAt(dirFd, name, AT_REMOVEDIR, folder + name) != 0)
                ThrowInternalError();
        } else if (FileCalls::RemoveAt(dirFd, name, 0, folder + name) != 0) {
            ThrowInternalError();
        }
    }
}

}  // namespace

// Moves one component at a time from rest to built. For "/a/b/c" it makes "/a", then "/a/b", and
// stops at "c", which has no separator after it; "/c" alone gives false because no component was
// handled.
bool MakeDirectoryPath(const std::string& path) {
    if (path.empty())
        ThrowInternalError();
    // The root stays as it is and is never created.
    std::size_t rootLength = path.front() == '/' ? 1 : 0;
    std::string built = path.substr(0, rootLength);
    std::string rest = path.substr(rootLength);
    bool handledAny = false;
    for (;;) {
        std::size_t separator = rest.find('/');
        if (separator == std::string::npos)
            return handledAny;
        built += rest.substr(0, separator);
        // EEXIST is accepted because another process may create the folder between the check and
        // the call.
        if (!built.empty() && !PathExists(built) && FileCalls::MakeFolder(built, 0755) != 0 && errno != EEXIST)
            return false;
        handledAny = true;
        built += '/';
        rest = rest.substr(separator + 1);
    }
}

bool IsPathEmpty(const std::string& folder) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return true;
    while (dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return false;
    }
    return true;
}

void DeleteDirectoryTree(const std::string& folder) {
    if (folder.empty())
        ThrowInternalError();
    // EmptyFolderAt joins entry names straight onto this text, so it must end with a slash.
    const std::string target = WithTrailingSlash(folder);
    if (IsSameFile(target, "/"))
        ThrowInternalError();
    if (const std::string home = HomeFolder(); !home.empty() && IsSameFile(target, home))
        ThrowInternalError();

    int dirFd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        if (errno == ENOENT)
            return;  // nothing below a folder that does not exist
        ThrowInternalError();
    }
    try {
        EmptyFolderAt(dirFd, target);
    } catch (...) {
        close(dirFd);
        throw;
    }
    close(dirFd);
}

std::string AsideName(const std::string& path, const std::string& tag) {
    // Without this a trailing slash would put the suffix inside the folder instead of on its name.
    std::string base = path;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string name = base + "." + tag + "-" + stamp;
    std::string candidate = name;
    for (int n = 2; PathExists(candidate); ++n)
        candidate = name + "-" + std::to_string(n);
    return candidate;
}

std::string MoveAside(const std::string& path, const std::string& tag) {
    std::string from = path;
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    const std::string kept = AsideName(from, tag);
    // The sync runs only after a successful rename, so an empty result does not prove that the
    // item is still at its old path.
    if (FileCalls::Rename(from, kept) != 0 || FileCalls::SyncParentFolder(from) != 0)
        return {};
    // With no slash in the name, npos + 1 wraps to 0 and the whole name is returned.
    return kept.substr(kept.find_last_of('/') + 1);
}

bool FilesHaveSameSize(const std::string& first, const std::string& second) {
    struct stat a, b;
    if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0)
        return false;
    // Sizes that differ by a multiple of 4 GiB compare equal: 5 and 4294967301 bytes both reduce
    // to 5.
    return static_cast<std::uint32_t>(a.st_size) == static_cast<std::uint32_t>(b.st_size);
}

std::vector<std::string> ListFilesWithExtension(const std::string& folder,
                                                const std::string& extension) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return names;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        // The length test drops a file named just ".brs" and keeps the subtraction after it from
        // going below zero.
        if (name.size() <= extension.size() ||
            strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) != 0)
            continue;
        struct stat info {};
        if (lstat((base + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
