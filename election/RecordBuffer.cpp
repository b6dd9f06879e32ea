/*
 * Builds record payloads by appending fields to a byte array and reads them back through a cursor.
 * The bytes carry no field types, so a reader has to call the reads in the order of the appends.
 * Variable-length fields share one length check, ReadLength, and fixed-size ones go through
 * ReadBytes.
 */
#include "election/RecordBuffer.h"

#include <cstring>

#include "election/util/APPException.h"

namespace {

[[noreturn]] void ThrowEndOfData() {
    throw CAPPException("Reached end of data");
}

}  // namespace

// The source must not lie inside the array itself, since the insert may move its storage.
CByteArray& AppendBytes(CByteArray& array, const void* bytes, std::size_t count) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    array.insert(array.end(), begin, begin + count);
    return array;
}

CByteArray& AppendByte(CByteArray& array, std::uint8_t value) {
    array.push_back(value);
    return array;
}

CByteArray& AppendInt32(CByteArray& array, std::uint32_t value) {
    // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        array.push_back(static_cast<std::uint8_t>(value >> shift));
    return array;
}

CByteArray& AppendString(CByteArray& array, const std::string& text) {
    // Lengths are stored in 32 bits and read back as signed.
    if (text.size() > 0x7FFFFFFFu)
        ThrowInternalError();
    // "AB" becomes 02 00 00 00 41 42; an empty string is just four zero bytes.
    AppendInt32(array, static_cast<std::uint32_t>(text.size()));
    return AppendBytes(array, text.data(), text.size());
}

CByteArray& AppendByteArray(CByteArray& array, const CByteArray& bytes) {
    // Same limit as for strings, tested before the array is changed.
    if (bytes.size() > 0x7FFFFFFFu)
        ThrowInternalError();
    AppendInt32(array, static_cast<std::uint32_t>(bytes.size()));
    return AppendBytes(array, bytes.data(), bytes.size());
}

CRecordBuffer& CRecordBuffer::ReadBytes(void* destination, std::size_t count) {
    // The cursor is compared first because Left() is unsigned: with the cursor at 4 and a buffer
    // since shrunk to 2 bytes, it would wrap to a huge number.
    if (m_cursor > size() || Left() < count)
        ThrowEndOfData();
    // An empty buffer's data() may be null, which memcpy must not be given even for zero bytes.
    if (count)
        std::memcpy(destination, data() + m_cursor, count);
    m_cursor += count;
    return *this;
}

CRecordBuffer& CRecordBuffer::ReadByte(std::uint8_t& value) {
    return ReadBytes(&value, 1);
}

CRecordBuffer& CRecordBuffer::ReadInt32(std::uint32_t& value) {
    std::uint8_t bytes[4];
    ReadBytes(bytes, 4);
    // Each byte is widened before its shift, so the result does not depend on the machine's byte
    // order.
    value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
            std::uint32_t{bytes[3]} << 24;
    return *this;
}

CRecordBuffer& CRecordBuffer::ReadInt32(std::int32_t& value) {
    std::uint32_t raw;
    ReadInt32(raw);
    value = static_cast<std::int32_t>(raw);
    return *this;
}

std::size_t CRecordBuffer::ReadLength() {
    // Kept so that a bad length can be unread as a whole.
    const std::size_t start = m_cursor;
    std::int32_t length;
    ReadInt32(length);
    // The sign is tested before the cast, which would turn -1 into a huge size. A length of 5 with
    // 3 bytes left puts the cursor back before the length and throws.
    if (length < 0 || Left() < static_cast<std::size_t>(length)) {
        m_cursor = start;
        ThrowEndOfData();
    }
    return static_cast<std::size_t>(length);
}

CRecordBuffer& CRecordBuffer::ReadString(std::string& text) {
    const std::size_t length = ReadLength();
    // ReadLength has already checked that this many bytes follow the cursor.
    text.assign(reinterpret_cast<const char*>(data() + m_cursor), length);
    m_cursor += length;
    return *this;
}

CRecordBuffer& CRecordBuffer::ReadBytesArray(CByteArray& bytes) {
    const std::size_t length = ReadLength();
    // The target must not be this buffer, because a vector cannot be assigned from its own range.
    bytes.assign(begin() + static_cast<std::ptrdiff_t>(m_cursor),
                 begin() + static_cast<std::ptrdiff_t>(m_cursor + length));
    m_cursor += length;
    return *this;
}
