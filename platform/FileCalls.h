#pragma once
// The file changes the programs make, one call each, as the operating system
// offers them (POSIX results: -1 and errno on failure). Every change to a
// file or folder goes through here, so that the tests' fault plan
// (FileFaultPlan.h) can stop the process, fail the call or run out of space
// at any one of them. Reads go to the operating system directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace FileCalls {

// open(2). With O_CREAT it is the creation of a file (counted whether or not
// the file existed, since O_TRUNC or a new entry is a change either way).
int Open(const std::string& path, int flags, mode_t mode = 0644);
// mkstemp(3): creates a new file from pattern (ending in XXXXXX, replaced by
// the name made); the open descriptor, or -1.
int MakeTemporary(std::string& pattern);
// One write(2).
ssize_t Write(int fd, const void* data, std::size_t size);
// Writes all size bytes, retrying interrupted and short writes; false (errno
// set) when a write fails or writes nothing.
bool WriteAll(int fd, const void* data, std::size_t size);
// fsync(2).
int Sync(int fd);
// Brings a folder's entries (files created, renamed or removed in it) to
// stable storage.
int SyncFolder(const std::string& folder);
// The same for the folder that holds path.
int SyncParentFolder(const std::string& path);
int Rename(const std::string& from, const std::string& to);
// link(2): a second name for a whole file; fails with EEXIST, never replaces.
int Link(const std::string& existing, const std::string& name);
// unlink(2).
int Remove(const std::string& path);
// unlinkat(2) of name in the open folder dirFd; path names it for the fault plan.
int RemoveAt(int dirFd, const char* name, int flags, const std::string& path);
// ftruncate(2).
int Truncate(int fd, off_t length);
// mkdir(2).
int MakeFolder(const std::string& path, mode_t mode);

// The folder that holds path ("." when it has no '/').
std::string ParentFolder(const std::string& path);

// What a folder can still take: the bytes free to an unprivileged writer and
// whether its file system accepts changes. False (errno set) when the folder
// cannot be examined.
struct Space {
    std::uint64_t freeBytes = 0;
    bool writable = false;
};
bool FolderSpace(const std::string& folder, Space& space);

}  // namespace FileCalls
