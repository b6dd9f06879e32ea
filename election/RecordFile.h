#pragma once
// One file of framed records. Each record is stored as
//   L (u32) = P + 8, check (u32), N (u32), P enciphered bytes,
// all integers little-endian, where N is the payload length, P is N rounded
// up to a multiple of 8 (zero padding before enciphering) and check is
// Crc16Update over the N plain payload bytes. Every record is enciphered on
// its own with the record cipher under RecordCipherKey() and a zero chaining
// value. The file has no header of its own: record 0 is the first payload.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/File.h"

// Thrown when a record cannot be read: cause 1 a record damaged or cut short
// (or a seek past the last record), 2 a bad or short length field, 3 a
// checksum that does not match. It has no text of its own; callers replace it
// with their own error.
class CRecordFileException : public CException {
public:
    enum Cause { damaged = 1, badLength = 2, badChecksum = 3 };

    CRecordFileException(int cause, std::string fileName) : m_cause(cause), m_fileName(std::move(fileName)) {}

    int Cause() const { return m_cause; }
    const std::string& FileName() const { return m_fileName; }
    std::string GetMessage() const override { return {}; }

private:
    int m_cause;
    std::string m_fileName;
};

[[noreturn]] void ThrowRecordFileException(int cause, const std::string& fileName);

// The record checksum: the CRC-16 with polynomial 0x1021 kept in a 32-bit
// register that is never masked, so its upper half holds the high bytes of the
// two preceding steps. The low 16 bits are the CRC-16/XMODEM of the bytes.
std::uint32_t Crc16Update(std::uint32_t count, std::uint32_t start, const std::uint8_t* bytes);

class CRecordFile : public CFile {
public:
    // The record index while no record number is established (just opened,
    // or positioned at the end).
    static constexpr std::uint32_t kNoRecord = 0xFFFF;
    // Bytes of a record's frame in front of its data.
    static constexpr std::uint32_t kFrameBytes = 12;

    CRecordFile() = default;

    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;

    // Appends one framed record at the current position; returns the new
    // record index. Write failures are CFileExceptions.
    std::uint32_t WriteRecord(const std::vector<std::uint8_t>& payload);

    // Reads the record at the current position into payload (resized to N).
    // Returns 1 when a record was read, 0 at the clean end of the file (payload
    // emptied). Damaged records throw CRecordFileException.
    int ReadRecord(std::vector<std::uint8_t>& payload);

    // Positions the file before record n. origin 0: from the start (rewinds
    // when the index is past n); 1: from the current record; 2: to the end.
    // Only the length fields are read. Runs past the last record: cause 1.
    int SeekRecord(std::uint32_t n, int origin);
    void SeekToBegin();
    void SeekToEnd();

    std::uint32_t GetRecordIndex() const { return m_recordIndex; }

    // The bytes a payload of length n takes in the file, frame included.
    static std::uint64_t StoredSize(std::uint64_t n) { return kFrameBytes + (n + 7) / 8 * 8; }

private:
    const std::uint8_t* Key();

    std::uint32_t m_recordIndex = kNoRecord;
    std::string m_key;
};
