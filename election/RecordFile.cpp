/*
 * Stores each payload as a separately enciphered, checksummed frame and reads frames back in
 * order, or steps over them by their length fields alone. Writing and reading both move
 * m_recordIndex on with the file position, so SeekRecord can continue from the current record. The
 * index counts from the start only once SeekToBegin has set it to 0.
 */
#include "election/RecordFile.h"

#include <array>
#include <cstring>

#include "election/RecordCipher.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"

namespace {

// Each entry is the CRC of one byte fed into a zero register. Bits shifted above bit 15 never
// return to the tested 0x8000, so one mask at the end is enough.
constexpr auto kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        table[i] = crc & 0xFFFF;
    }
    return table;
}();

std::uint32_t LoadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void StoreU32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace

void ThrowRecordFileException(int cause, const std::string& fileName) {
    throw CRecordFileException(cause, fileName);
}

// Only bits 8 to 15 of h choose the table entry, but the bits above them stay in the result: bytes
// 01 00 from start 0 give 0x1021, then 0x102100 ^ 0x1231 = 0x103331. Records store and compare all
// 32 bits, so masking h would make stored records fail their check.
std::uint32_t Crc16Update(std::uint32_t count, std::uint32_t start, const std::uint8_t* bytes) {
    std::uint32_t h = start;
    for (std::uint32_t i = 0; i < count; ++i)
        h = (h << 8) ^ kCrcTable[(bytes[i] ^ (h >> 8)) & 0xFF];
    return h;
}

bool CRecordFile::Open(const std::string& path, unsigned flags, CFileException* error) {
    m_recordIndex = kNoRecord;
    return CFile::Open(path, flags, error);
}

// The key is fetched at first need and kept; the pointer leads into m_key. Records without data
// never ask for it.
const std::uint8_t* CRecordFile::Key() {
    if (m_key.empty())
        m_key = RecordCipherKey();  // refuses a key that is not 8 characters
    return reinterpret_cast<const std::uint8_t*>(m_key.data());
}

std::uint32_t CRecordFile::WriteRecord(const std::vector<std::uint8_t>& payload) {
    // A payload never comes near 4 GiB; one that would not fit the frame is a caller's fault.
    if (payload.size() > 0x7FFFFFF0u)
        ThrowInternalError();
    const auto n = static_cast<std::uint32_t>(payload.size());
    // Thirteen payload bytes give p = 16, a length field of 24 and a frame of 28 bytes; an empty
    // payload gives a length field of 8 and 12 bytes.
    const std::uint32_t p = (n + 7) / 8 * 8;
    std::vector<std::uint8_t> frame(kFrameBytes + p, 0);
    StoreU32(&frame[0], p + 8);
    StoreU32(&frame[4], Crc16Update(n, 0, payload.data()));
    StoreU32(&frame[8], n);
    if (n) {
        std::memcpy(&frame[kFrameBytes], payload.data(), n);
        DesCbcCrypt(&frame[kFrameBytes], &frame[kFrameBytes], static_cast<std::int32_t>(p), Key(), nullptr, 0);
    }
    Write(frame.data(), static_cast<std::uint32_t>(frame.size()));
    return ++m_recordIndex;
}

int CRecordFile::ReadRecord(std::vector<std::uint8_t>& payload) {
    std::uint8_t head[kFrameBytes];
    const std::uint32_t got = Read(head, 4);
    if (got == 0) {
        payload.clear();
        return 0;
    }
    if (got < 4)
        ThrowRecordFileException(CRecordFileException::badLength, GetFileName());
    const std::uint32_t length = LoadU32(head);
    if (length < 8)
        ThrowRecordFileException(CRecordFileException::badLength, GetFileName());
    if (Read(head + 4, 8) < 8)
        ThrowRecordFileException(CRecordFileException::damaged, GetFileName());
    const std::uint32_t check = LoadU32(head + 4);
    const std::uint32_t n = LoadU32(head + 8);
    const std::uint32_t c = length - 8;
    // n > c is tested before the subtraction, which would wrap. With c = 16, n may be 9 to 16, as
    // 8 bytes would have needed only c = 8.
    if (c % 8 != 0 || n > c || c - n >= 8)
        ThrowRecordFileException(CRecordFileException::damaged, GetFileName());
    // The data must be in the file before anything is reserved for it, so a
    // damaged length can never ask for more memory than the file holds.
    const std::uint64_t position = GetPosition();
    const std::uint64_t size = GetLength();
    if (position > size || size - position < c)
        ThrowRecordFileException(CRecordFileException::damaged, GetFileName());
    std::vector<std::uint8_t> cipher(c);
    if (Read(cipher.data(), c) < c)
        ThrowRecordFileException(CRecordFileException::damaged, GetFileName());
    if (c)
        DesCbcCrypt(cipher.data(), cipher.data(), static_cast<std::int32_t>(c), Key(), nullptr, kDesDecipher);
    payload.assign(cipher.begin(), cipher.begin() + n);
    // The file already stands behind this record when the checksum fails, so a caller may catch
    // badChecksum and read on.
    if (Crc16Update(n, 0, payload.data()) != check)
        ThrowRecordFileException(CRecordFileException::badChecksum, GetFileName());
    ++m_recordIndex;
    return 1;
}

// Walks forward only: with origin current, a target at or before the index leaves the file where
// it is. n may equal the number of records, which ends exactly behind the last one.
int CRecordFile::SeekRecord(std::uint32_t n, int origin) {
    if (origin == end) {
        SeekToEnd();
        if (n <= kNoRecord)
            return 0;
    } else if (origin == begin && m_recordIndex > n) {
        SeekToBegin();
    }
    if (m_recordIndex >= n)
        return 0;
    std::uint64_t position = GetPosition();
    const std::uint64_t size = GetLength();
    while (m_recordIndex < n) {
        std::uint8_t field[4];
        if (Read(field, 4) < 4)
            ThrowRecordFileException(CRecordFileException::damaged, GetFileName());
        const std::uint32_t length = LoadU32(field);
        if (length < 8)
            ThrowRecordFileException(CRecordFileException::badLength, GetFileName());
        position += 4;
        if (position > size || size - position < length)
            ThrowRecordFileException(CRecordFileException::damaged, GetFileName());
        position = Seek(length, current);
        ++m_recordIndex;
    }
    return 0;
}

void CRecordFile::SeekToBegin() {
    Seek(0, begin);
    m_recordIndex = 0;
}

void CRecordFile::SeekToEnd() {
    Seek(0, end);
    m_recordIndex = kNoRecord;
}
