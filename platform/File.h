#pragma once
// The platform's file: one POSIX file descriptor behind the interface the
// class library's file class offers (open with mode flags, read, write, seek,
// flush to stable storage, close). Failures after a successful open throw
// CFileException. The stream operations are virtual: a gzip file or a socket
// file stands in wherever a stream reads or writes a file.

#include <cstdint>
#include <string>

#include "platform/FileException.h"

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
    // created or renamed there survives a power loss. Throws CFileException on failure.
    static void SyncParentFolder(const std::string& path);
    // The same for callers whose file is already complete and safe without it:
    // false when the folder could not be synced; never throws.
    static bool TrySyncParentFolder(const std::string& path) noexcept;

private:
    [[noreturn]] void ThrowLastError() const;

    int m_fd = -1;
    std::string m_path;
};
