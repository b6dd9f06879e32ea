#pragma once
// The little-endian stream through which the election download file and the
// messages of the transfer protocol are written and read. No alignment, no
// framing, no type tags. Every read is exact: a stream that ends early raises
// the internal error, whichever primitive was reading.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFile;

class CDownloadArchive {
public:
    // The record layout every stream of this system carries.
    static constexpr std::int32_t kFormat = 4;
    // The version word of a transfer stream (not a download file).
    static constexpr std::int32_t kTransferVersion = -1;
    // Byte arrays are read in pieces of this size, so that memory grows only
    // with bytes that actually arrived.
    static constexpr std::size_t kPieceSize = 0x10000;

    // The archive neither owns nor closes the file.
    CDownloadArchive(CFile& file, std::int32_t format = kFormat);

    CFile& GetFile() const { return m_file; }
    std::int32_t GetFormat() const { return m_format; }
    // The version word of the download file being read (set once it has been
    // checked); above 4, table counts are 32-bit.
    std::int32_t GetVersion() const { return m_version; }
    void SetVersion(std::int32_t version) { m_version = version; }
    bool HasLongCounts() const { return m_version > 4; }

    // Reads exactly n bytes; fewer raise the internal error.
    void Read(void* buffer, std::size_t n);
    void Write(const void* buffer, std::size_t n);
    void Flush();

    CDownloadArchive& operator<<(std::uint8_t value);
    CDownloadArchive& operator<<(std::uint16_t value);
    CDownloadArchive& operator<<(std::int16_t value);
    CDownloadArchive& operator<<(std::uint32_t value);
    CDownloadArchive& operator<<(std::int32_t value);
    // 16-bit byte count, then the bytes. A string longer than 65,535 bytes
    // cannot be carried and raises the internal error.
    CDownloadArchive& operator<<(const std::string& value);
    // Signed 32-bit byte count, then the bytes.
    CDownloadArchive& operator<<(const std::vector<std::uint8_t>& value);

    CDownloadArchive& operator>>(std::uint8_t& value);
    CDownloadArchive& operator>>(std::uint16_t& value);
    CDownloadArchive& operator>>(std::int16_t& value);
    CDownloadArchive& operator>>(std::uint32_t& value);
    CDownloadArchive& operator>>(std::int32_t& value);
    // The string ends at the first zero byte among the counted bytes.
    CDownloadArchive& operator>>(std::string& value);
    CDownloadArchive& operator>>(std::vector<std::uint8_t>& value);

    // A byte array whose length must be below maxLength; a negative or larger
    // length raises the internal error before anything is reserved.
    void ReadByteArray(std::vector<std::uint8_t>& value, std::size_t maxLength);

    // An array count: 32-bit when the version is above 4, else 16-bit.
    std::uint32_t ReadCount();
    void WriteCount(std::size_t count);

private:
    CFile& m_file;
    std::int32_t m_format;
    std::int32_t m_version = kTransferVersion;
};

// The string encoding as free operations, for the record readers and writers.
void StoreArchiveString(const std::string& value, CDownloadArchive& archive);
void LoadArchiveString(std::string& value, CDownloadArchive& archive);
