/*
 * Wraps one file descriptor, which the object owns from a successful Open until Close, Abort or
 * destruction. Reads and writes repeat until the whole count is done, and failing system calls
 * become CFileException carrying errno and the path. Open and the static status and folder-sync
 * helpers can also report failure by their return value.
 */
#include "platform/File.h"

#include "platform/FileCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFile::~CFile() {
    Abort();
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
    // Whatever was open is dropped first, so even a failed Open leaves the object closed.
    Abort();
    int oflags = O_CLOEXEC;
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // These two flags count only together with modeCreate, and modeCreateNew wins over
        // modeNoTruncate.
        if (flags & modeCreateNew)
            oflags |= O_EXCL;
        else if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    const int fd = FileCalls::Open(path, oflags, 0644);
    if (fd < 0) {
        if (error)
            *error = CFileException(CFileException::ErrnoToException(errno), errno, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // Forgotten before the close, so that a failure cannot lead to a second close of a number the
    // system may have given out again.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowErrno(errno, m_path);
}

// Drops the descriptor without reporting a close error, which lets the destructor use it.
void CFile::Abort() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Must directly follow the failed call, before anything else can change errno.
void CFile::ThrowLastError() const {
    CFileException::ThrowErrno(errno, m_path);
}

// A result below count means the end of the file was reached, not an error.
std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
    auto* out = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        ssize_t got = ::read(m_fd, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError();
        }
        if (got == 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    return done;
}

void CFile::Write(const void* buffer, std::uint32_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        // A write may take only part: if 4 of 10 bytes go out, the next round starts at offset 4
        // with 6 left.
        ssize_t put = FileCalls::Write(m_fd, in + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError();
        }
        if (put == 0) {
            // A zero result sets no errno and would repeat for ever, so it is turned into an I/O
            // error.
            errno = EIO;
            ThrowLastError();
        }
        done += static_cast<std::uint32_t>(put);
    }
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t position = ::lseek(m_fd, offset, whence);
    if (position < 0)
        ThrowLastError();
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetPosition() const {
    off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        ThrowLastError();
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetLength() const {
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
        ThrowLastError();
    return static_cast<std::uint64_t>(info.st_size);
}

void CFile::SetLength(std::uint64_t length) {
    if (FileCalls::Truncate(m_fd, static_cast<off_t>(length)) != 0)
        ThrowLastError();
}

void CFile::Flush() {
    if (FileCalls::Sync(m_fd) != 0)
        ThrowLastError();
}

std::string CFile::GetFileName() const {
    std::size_t slash = m_path.find_last_of('/');
    // "/data/a.txt" gives "a.txt"; a path without a slash is returned whole.
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

bool CFile::GetStatus(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A new or renamed entry is recorded in its folder, so syncing the file alone need not make its
// name last.
void CFile::SyncParentFolder(const std::string& path) {
    const std::string folder = FileCalls::ParentFolder(path);
    if (FileCalls::SyncFolder(folder) != 0)
        CFileException::ThrowErrno(errno, folder);
}

bool CFile::TrySyncParentFolder(const std::string& path) noexcept {
    try {
        return FileCalls::SyncParentFolder(path) == 0;
    } catch (...) {
        return false;  // no memory for the folder's name
    }
}
