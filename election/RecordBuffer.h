#pragma once
// Record payloads: fields appended one after another without tags or gaps
// (a byte; a 32-bit little-endian integer; a string or byte array as a 32-bit
// little-endian length and that many bytes), and read back in the same order
// by CRecordBuffer's cursor.

#include <cstdint>
#include <string>
#include <vector>

using CByteArray = std::vector<std::uint8_t>;

CByteArray& AppendBytes(CByteArray& array, const void* bytes, std::size_t count);
CByteArray& AppendByte(CByteArray& array, std::uint8_t value);
CByteArray& AppendInt32(CByteArray& array, std::uint32_t value);
CByteArray& AppendString(CByteArray& array, const std::string& text);
CByteArray& AppendByteArray(CByteArray& array, const CByteArray& bytes);

// The payload of one record and a read cursor. Every read that finds fewer
// bytes than it needs, and every length that is negative or larger than the
// bytes left, throws CAPPException "Reached end of data" and leaves the cursor
// where it was.
class CRecordBuffer : public CByteArray {
public:
    CRecordBuffer() = default;
    explicit CRecordBuffer(CByteArray bytes) : CByteArray(std::move(bytes)) {}

    CRecordBuffer& ReadBytes(void* destination, std::size_t count);
    CRecordBuffer& ReadByte(std::uint8_t& value);
    CRecordBuffer& ReadInt32(std::uint32_t& value);
    CRecordBuffer& ReadInt32(std::int32_t& value);
    CRecordBuffer& ReadString(std::string& text);
    CRecordBuffer& ReadBytesArray(CByteArray& bytes);

    std::size_t Cursor() const { return m_cursor; }
    void ResetCursor() { m_cursor = 0; }

private:
    std::size_t Left() const { return size() - m_cursor; }
    // Reads a 32-bit length and checks it against the bytes left.
    std::size_t ReadLength();

    std::size_t m_cursor = 0;
};
