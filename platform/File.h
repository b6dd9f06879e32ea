#pragma once
// The platform's file: one POSIX file descriptor behind the interface the
// class library's file class offers (open with mode flags, read, write, seek,
// flush to stable storage, close). Failures after a successful open throw
// CFileException. The stream operations are virtual: a gzip file or a socket
// file stands in wherever a stream reads or writes a file.

#include <cstdint>
#include <string>

#include "platform/Exception.h"

class CFileException : public CException {
public:
    // What went wrong, as the class library's file exception classifies it.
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

    CFileException() = default;
    // The cause follows from the error number.
    CFileException(int osError, std::string fileName)
        : m_osError(osError), m_fileName(std::move(fileName)), m_cause(ErrnoToCause(osError)) {}
    // A failure that a library reports without an error number (osError 0).
    static CFileException WithCause(Cause cause, int osError, std::string fileName) {
        CFileException e(osError, std::move(fileName));
        e.m_cause = cause;
        return e;
    }

    int OsError() const { return m_osError; }
    const std::string& FileName() const { return m_fileName; }
    Cause GetCause() const { return m_cause; }

    // The cause that matches a C run-time error number.
    static Cause ErrnoToCause(int osError);

    // The system's text for the error (or for the cause when there is no
    // error number), followed by the file's path.
    std::string GetMessage() const override;

private:
    int m_osError = 0;
    std::string m_fileName;
    Cause m_cause = none;
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Creates the file, emptying one that exists unless modeNoTruncate is given.
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        // With modeCreate: fails when the file exists already (never overwrites).
        modeCreateNew = 0x4000,
        // Binary rather than text; a plain file makes no difference, a gzip
        // file does (see CGzipFile).
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path; false (and error filled when given) when it cannot be opened.
    virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
    // Closes the file; a failing close throws (the descriptor is released anyway).
    virtual void Close();
    // Closes without reporting failures; for error paths and destructors.
    virtual void Abort() noexcept;
    virtual bool IsOpen() const { return m_fd >= 0; }

    // Reads up to count bytes; fewer only at the end of the file.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count);
    // Writes all count bytes at the current position.
    virtual void Write(const void* buffer, std::uint32_t count);
    virtual std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    virtual std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    void SetLength(std::uint64_t length);
    // Brings the file's data to stable storage (fsync).
    virtual void Flush();

    const std::string& GetFilePath() const { return m_path; }
    // The name without its folder.
    std::string GetFileName() const;

    // True when an entry exists at path (the file-status query).
    static bool GetStatus(const std::string& path);
    // Brings the folder that holds path to stable storage, so that a file just
    // created there survives a power loss. Throws CFileException on failure.
    static void SyncParentFolder(const std::string& path);

private:
    [[noreturn]] void ThrowLastError() const;

    int m_fd = -1;
    std::string m_path;
};
