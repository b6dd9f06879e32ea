#pragma once
// A platform file whose bytes are a gzip stream (zlib's gzip file interface).
// The election download file is read and written through it. The stream is
// sequential: it cannot seek or report a position.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/File.h"

class CGzipFile : public CFile {
public:
    // What a reading stream has shown of itself: a gzip stream that ends
    // before its compressed data or its trailer does is cut short; one whose
    // data or check values are wrong is damaged.
    enum class Fault { none, cutShort, damaged };

    // Largest single read in the voting terminal.
    static constexpr std::size_t kTerminalReadLimit = 0x20000;
    // In the check-in station every single read or write must be below this.
    static constexpr std::size_t kCheckInRequestLimit = 0x100000;

    CGzipFile() = default;
    // Opens at once. An empty path raises the internal error; a failed open
    // throws the file exception with the run time's error code.
    CGzipFile(const std::string& path, unsigned openFlags);
    // Closes the stream when it is open, ignoring errors (call Close to see them).
    ~CGzipFile() override;

    // The gzip mode string for the platform's open flags ("rb", "wb", ...).
    static std::string ModeString(unsigned openFlags);

    bool Open(const std::string& path, unsigned openFlags, CFileException* error = nullptr) override;
    // Fewer bytes than asked mean the end of the stream. A stream that was cut
    // off before its gzip trailer is a short file and raises the internal
    // error; a damaged one raises the file exception with the generic cause,
    // a file that cannot be read the file exception of the run time's error.
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    void Flush() override;
    void Close() override;
    void Abort() noexcept override;
    std::uint64_t GetPosition() const override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    bool IsOpen() const override { return m_file != nullptr; }

    // The fault a read or the closing of a reading stream has met so far.
    Fault GetFault() const { return m_fault; }
    // True once a read returned fewer bytes than asked without a fault: the
    // stream's data ended there.
    bool ReachedEnd() const { return m_reachedEnd; }
    // Reads and drops what is left of an open reading stream, so that a
    // reader that stopped early learns whether the stream itself is whole;
    // the fault met (GetFault), which never throws.
    Fault CheckRest() noexcept;

private:
    void RequireOpen() const;
    void CheckRequestSize(std::uint32_t count, bool reading) const;

    void* m_file = nullptr;  // zlib's gzFile
    std::string m_fileName;
    bool m_reading = false;
    bool m_reachedEnd = false;
    Fault m_fault = Fault::none;
};
