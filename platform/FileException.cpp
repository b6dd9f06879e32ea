/*
 * Translates errno values into the exception's causes and causes into readable text. ThrowErrno
 * does the translation and keeps the raw errno beside the cause, while Throw takes a cause as
 * given. GetMessage picks a sentence by cause and puts the file name into it.
 */
#include "platform/FileException.h"

#include <cerrno>

// Several errno values share one cause, so the exact error survives only in m_lOsError. An errno
// of 0 gives genericException, not none.
int CFileException::ErrnoToException(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    // An exhausted quota and a file grown beyond the size limit are reported as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void CFileException::ThrowErrno(int errnoValue, const std::string& fileName) {
    throw CFileException(ErrnoToException(errnoValue), errnoValue, fileName);
}

void CFileException::Throw(int cause, long osError, const std::string& fileName) {
    throw CFileException(cause, osError, fileName);
}

std::string CFileException::GetMessage() const {
    const char* text;
    switch (m_cause) {
    case none:
        text = "No error occurred.";
        break;
    case fileNotFound:
        text = "%1 was not found.";
        break;
    case badPath:
        text = "%1 contains an invalid path.";
        break;
    case tooManyOpenFiles:
        text = "%1 could not be opened because there are too many open files.";
        break;
    case accessDenied:
        text = "Access to %1 was denied.";
        break;
    case invalidFile:
        text = "An invalid file handle was associated with %1.";
        break;
    case removeCurrentDir:
        text = "%1 could not be removed because it is the current directory.";
        break;
    case directoryFull:
        text = "%1 could not be created because the directory is full.";
        break;
    case badSeek:
        text = "Seek failed on %1";
        break;
    case hardIO:
        text = "A hardware I/O error was reported while accessing %1.";
        break;
    case sharingViolation:
        text = "A sharing violation occurred while accessing %1.";
        break;
    case lockViolation:
        text = "A locking violation occurred while accessing %1.";
        break;
    case diskFull:
        text = "Disk full while accessing %1.";
        break;
    case endOfFile:
        text = "An attempt was made to access %1 past its end.";
        break;
    // Covers genericException and also numbers outside the list, since m_cause is a plain int that
    // callers can set.
    default:
        text = "An unknown error occurred while accessing %1.";
        break;
    }
    std::string message = text;
    const std::string name = m_strFileName.empty() ? "an unnamed file" : m_strFileName;
    // The text for none has no %1, hence the check. accessDenied with "/a/b" gives "Access to /a/b
    // was denied."
    const std::size_t at = message.find("%1");
    if (at != std::string::npos)
        message.replace(at, 2, name);
    return message;
}
