/*
 * Takes a one-line request from a path and can later remove that same file. Read opens the entry,
 * checks it through the open descriptor, records its identity and hands the first line to
 * ParseRegistrationLine. DeleteIfUnchanged compares the path's present entry with that identity
 * before it removes anything. It therefore relies on a Read that returned true, which is where
 * both the path and the identity come from.
 */
#include "cardprog/data/RegistrationFile.h"

#include "platform/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "election/util/IOException.h"
#include "platform/FileException.h"
#include "platform/SystemError.h"

namespace {

// Space and the codes 9 to 13, tab to carriage return; the answer does not depend on the locale.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Bytes [first, first + count) of line, shortened where the line is shorter.
std::string Column(const std::string& line, std::size_t first, std::size_t count) {
    // substr throws when its start lies past the end, so a short line is answered here first. A
    // line of 15 bytes gives the party key the two bytes at 13 and 14.
    if (first >= line.size())
        return {};
    return Trimmed(line.substr(first, count));
}

CRegistrationFileIdentity IdentityOf(const struct stat& status) {
    CRegistrationFileIdentity identity;
    identity.m_device = status.st_dev;
    identity.m_inode = status.st_ino;
    identity.m_size = status.st_size;
    identity.m_modified = status.st_mtim;
    return identity;
}

// Closes the descriptor on every way out of Read, the throwing ones included. Copies are deleted
// because two owners would close the same number twice.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

CRegistrationRequest ParseRegistrationLine(std::string line) {
    // These go before the columns are cut: a leading one would shift every column by a byte.
    while (!line.empty() && line.front() == '\r')
        line.erase(line.begin());
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    CRegistrationRequest request;
    request.m_precinctKey = Column(line, 0, 9);
    request.m_partyKey = Column(line, 13, 5);
    request.m_secondPrecinctKey = Column(line, 18, std::string::npos);
    return request;
}

bool CRegistrationFileIdentity::operator==(const CRegistrationFileIdentity& other) const {
    return m_device == other.m_device && m_inode == other.m_inode && m_size == other.m_size &&
           m_modified.tv_sec == other.m_modified.tv_sec &&
           m_modified.tv_nsec == other.m_modified.tv_nsec;
}

bool CRegistrationFile::Read(const std::string& path) {
    m_path = path;
    m_request = {};
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT)
            return false;
        if (errno == ELOOP)  // a symbolic link is refused, never followed
            CFileException::Throw(CFileException::accessDenied, ELOOP, path);
        CFileException::ThrowErrno(errno, path);
    }
    // The type and identity are asked of the open descriptor, not of the path, so they belong to
    // the bytes read below even if the path is replaced meanwhile.
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        CFileException::ThrowErrno(errno, path);
    if (!S_ISREG(status.st_mode))
        CFileException::Throw(CFileException::accessDenied, EACCES, path);
    m_identity = IdentityOf(status);

    std::string bytes(kMaxLineBytes, '\0');
    std::size_t filled = 0;
    // read may return less than was asked for, so the loop goes on until a line feed, the end of
    // the file or a full buffer.
    while (filled < bytes.size()) {
        ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            CFileException::ThrowErrno(errno, path);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (bytes.find('\n') < filled)
            break;
    }
    bytes.resize(filled);
    // Without a line feed find gives npos and substr keeps everything, so an unended line still
    // counts.
    bytes = bytes.substr(0, bytes.find('\n'));
    m_request = ParseRegistrationLine(std::move(bytes));
    return true;
}

bool CRegistrationFile::DeleteIfUnchanged() const {
    struct stat status {};
    // lstat looks at the entry itself, so a link put in the file's place fails the S_ISREG test.
    if (::lstat(m_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !(IdentityOf(status) == m_identity))
        return false;
    if (FileCalls::Remove(m_path) != 0) {
        if (errno == ENOENT)
            return false;
        throw CIOException(ErrorCodeFromErrno(errno));
    }
    return true;
}
