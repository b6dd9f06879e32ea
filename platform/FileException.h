#pragma once
// The platform's file exception: a cause from a fixed list, the operating
// system's error code and the name of the file concerned.

#include <string>

#include "platform/Exception.h"

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, long osError = -1, std::string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

    // The cause that matches a C run-time error number (errno).
    static int ErrnoToException(int errnoValue);

    // Throws a file exception with the cause of errnoValue and errnoValue as
    // the operating-system error.
    [[noreturn]] static void ThrowErrno(int errnoValue, const std::string& fileName = {});
    [[noreturn]] static void Throw(int cause, long osError = -1, const std::string& fileName = {});

    std::string GetMessage() const override;

    int m_cause;
    long m_lOsError;
    std::string m_strFileName;
};
