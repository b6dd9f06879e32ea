/*
 * Builds audit lines and appends them durably to a file beside the registration file. Open must
 * come before Append, which throws the internal error without a descriptor. Open also records in
 * m_created whether it made the file, and Append uses that to decide whether the folder needs
 * syncing too.
 */
#include "cardprog/data/CardAuditFile.h"

#include "platform/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cardprog/data/CardData.h"
#include "election/util/APPException.h"
#include "platform/File.h"
#include "platform/FileException.h"

namespace {

// A text column: control bytes would break the one-line-per-card rule.
std::string Column(const std::string& text) {
    std::string column = text;
    for (char& c : column) {
        // The cast matters where char is signed: a byte such as 0xE9 would be negative, compare
        // below 0x20 and be blanked.
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return column;
}

}  // namespace

CCardAuditFile::~CCardAuditFile() {
    Close();
}

std::string CCardAuditFile::PathFor(const std::string& registrationPath) {
    // For "/data/in/VoterData.txt" the last slash is at 8, so the first 9 characters are kept and
    // the result is "/data/in/Audit.txt".
    const std::size_t slash = registrationPath.rfind('/');
    if (slash == std::string::npos)
        ThrowInternalError();
    return registrationPath.substr(0, slash + 1) + kFileName;
}

std::string CCardAuditFile::FormatLine(const std::tm& localTime, const CPrecinctRecord& precinct,
                                       const CPartyRecord& party) {
    char time[64];
    std::strftime(time, sizeof time, "%H:%M:%S %Y/%m/%d", &localTime);
    auto quoted = [](const std::string& text) { return "\"" + Column(text) + "\""; };
    return std::string(time) + ", " + quoted(precinct.m_auditText2) + ", " +
           quoted(precinct.m_auditText3) + ", " + std::to_string(precinct.m_auditNumber) + ", " +
           quoted(precinct.m_key) + ", " + quoted(precinct.m_name) + ", " +
           std::to_string(precinct.m_auditNumber7) + ", " + quoted(party.m_key) + ", " +
           quoted(party.m_name) + ", " + std::to_string(party.m_auditNumber) + "\n";
}

void CCardAuditFile::Open(const std::string& path) {
    Close();
    m_path = path;
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging.
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // Exclusive creation comes first because its success is what proves the file is new. A
    // symbolic link gives EEXIST here and then ELOOP in the second open.
    m_fd = FileCalls::Open(path, flags | O_CREAT | O_EXCL, 0600);
    m_created = m_fd >= 0;
    if (m_fd < 0 && errno == EEXIST)
        m_fd = ::open(path.c_str(), flags);
    if (m_fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            CFileException::Throw(CFileException::accessDenied, ELOOP, path);
        CFileException::ThrowErrno(error, path);
    }
    struct stat status {};
    // Checked on the open descriptor, so the answer is about the very file that will be written.
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        Close();
        CFileException::Throw(CFileException::accessDenied, EACCES, path);
    }
}

void CCardAuditFile::Append(const std::string& line) {
    if (m_fd < 0)
        ThrowInternalError();
    ssize_t written;
    do {
        written = FileCalls::Write(m_fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        CFileException::ThrowErrno(errno, m_path);
    // A short write is not continued, since a line has to be one write.
    if (static_cast<std::size_t>(written) != line.size())
        CFileException::Throw(CFileException::diskFull, ENOSPC, m_path);
    if (FileCalls::Sync(m_fd) != 0)
        CFileException::ThrowErrno(errno, m_path);
    // Cleared after the folder sync, so if that throws, the next Append tries it again.
    if (m_created) {
        CFile::SyncParentFolder(m_path);
        m_created = false;
    }
}

void CCardAuditFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
