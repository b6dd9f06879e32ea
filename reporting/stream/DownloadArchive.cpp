/*
 * Carries integers, strings and byte arrays to and from a file in a fixed byte order, whatever the
 * machine's own. The operators go through Store and Load, or the string functions, down to Write
 * and Read, which move the bytes in pieces. Fields carry no tags, so a reader must ask for the
 * same types in the same order as the writer put them. The version set on the archive decides the
 * width of counts and must be in place before the first one.
 */
#include "reporting/stream/DownloadArchive.h"

#include <cstring>
#include <limits>

#include "election/util/APPException.h"
#include "platform/File.h"

namespace {

// Shifts the unsigned form, low byte first: 0x1234 is written as 34 12, and a 16-bit -2 as FE FF.
template <typename T>
void Store(CDownloadArchive& archive, T value) {
    std::uint8_t bytes[sizeof(T)];
    auto raw = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
    archive.Write(bytes, sizeof(T));
}

// Rebuilds the value in unsigned form and converts to T only at the end, so FE FF read as 16
// signed bits gives -2 again.
template <typename T>
T Load(CDownloadArchive& archive) {
    std::uint8_t bytes[sizeof(T)];
    archive.Read(bytes, sizeof(T));
    std::make_unsigned_t<T> raw = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        raw = static_cast<std::make_unsigned_t<T>>(raw | (static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i)));
    return static_cast<T>(raw);
}

}  // namespace

CDownloadArchive::CDownloadArchive(CFile& file, std::int32_t format) : m_file(file), m_format(format) {}

void CDownloadArchive::Read(void* buffer, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        std::size_t piece = n < kPieceSize ? n : kPieceSize;
        // The file may return fewer bytes than asked for, so the loop goes on from what arrived;
        // only a read of zero bytes counts as the end. The piece size also keeps the 32-bit cast
        // from losing bits.
        std::size_t got = m_file.Read(out, static_cast<std::uint32_t>(piece));
        if (got == 0)
            ThrowInternalError();
        out += got;
        n -= got;
    }
}

void CDownloadArchive::Write(const void* buffer, std::size_t n) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    // With n at zero the buffer is never touched, so the data pointer of an empty vector may be
    // null.
    while (n > 0) {
        std::size_t piece = n < kPieceSize ? n : kPieceSize;
        m_file.Write(in, static_cast<std::uint32_t>(piece));
        in += piece;
        n -= piece;
    }
}

void CDownloadArchive::Flush() {
    m_file.Flush();
}

CDownloadArchive& CDownloadArchive::operator<<(std::uint8_t value) {
    Write(&value, 1);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator<<(std::uint16_t value) {
    Store(*this, value);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator<<(std::int16_t value) {
    Store(*this, value);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator<<(std::uint32_t value) {
    Store(*this, value);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator<<(std::int32_t value) {
    Store(*this, value);
    return *this;
}

CDownloadArchive& CDownloadArchive::operator<<(const std::string& value) {
    StoreArchiveString(value, *this);
    return *this;
}

CDownloadArchive& CDownloadArchive::operator<<(const std::vector<std::uint8_t>& value) {
    // Checked before the cast, since a larger size would turn into a wrong or negative length in
    // the stream.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        ThrowInternalError();
    Store(*this, static_cast<std::int32_t>(value.size()));
    Write(value.data(), value.size());
    return *this;
}

CDownloadArchive& CDownloadArchive::operator>>(std::uint8_t& value) {
    Read(&value, 1);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator>>(std::uint16_t& value) {
    value = Load<std::uint16_t>(*this);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator>>(std::int16_t& value) {
    value = Load<std::int16_t>(*this);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator>>(std::uint32_t& value) {
    value = Load<std::uint32_t>(*this);
    return *this;
}
CDownloadArchive& CDownloadArchive::operator>>(std::int32_t& value) {
    value = Load<std::int32_t>(*this);
    return *this;
}

CDownloadArchive& CDownloadArchive::operator>>(std::string& value) {
    LoadArchiveString(value, *this);
    return *this;
}

CDownloadArchive& CDownloadArchive::operator>>(std::vector<std::uint8_t>& value) {
    // The limit is exclusive, so the largest signed value plus one admits every length that is not
    // negative.
    ReadByteArray(value, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) + 1);
    return *this;
}

void CDownloadArchive::ReadByteArray(std::vector<std::uint8_t>& value, std::size_t maxLength) {
    std::int32_t length = Load<std::int32_t>(*this);
    // The sign is tested first, because the cast would turn a negative length into a huge one.
    // Until this passes, the caller's old contents are kept.
    if (length < 0 || static_cast<std::size_t>(length) >= maxLength)
        ThrowInternalError();
    value.clear();
    // Grows piece by piece: a length that the stream cannot back ends in the
    // internal error without a large reservation first.
    std::size_t remaining = static_cast<std::size_t>(length);
    while (remaining > 0) {
        std::size_t piece = remaining < kPieceSize ? remaining : kPieceSize;
        std::size_t old = value.size();
        // Resizing may move the buffer, so the target address is taken afterwards. A length of
        // 150,000 arrives as 65,536, 65,536 and 18,928 bytes. If the stream ends midway, the
        // vector keeps what was added so far.
        value.resize(old + piece);
        Read(value.data() + old, piece);
        remaining -= piece;
    }
}

std::uint32_t CDownloadArchive::ReadCount() {
    if (HasLongCounts())
        return Load<std::uint32_t>(*this);
    return Load<std::uint16_t>(*this);
}

// The count is checked against the width in use before anything is written: 70,000 raises the
// error at version 4 but is stored at version 5.
void CDownloadArchive::WriteCount(std::size_t count) {
    if (HasLongCounts()) {
        if (count > std::numeric_limits<std::uint32_t>::max())
            ThrowInternalError();
        Store(*this, static_cast<std::uint32_t>(count));
    } else {
        if (count > std::numeric_limits<std::uint16_t>::max())
            ThrowInternalError();
        Store(*this, static_cast<std::uint16_t>(count));
    }
}

void StoreArchiveString(const std::string& value, CDownloadArchive& archive) {
    // The count has 16 bits; cutting a longer string would silently change it.
    if (value.size() > std::numeric_limits<std::uint16_t>::max())
        ThrowInternalError();
    archive << static_cast<std::uint16_t>(value.size());
    archive.Write(value.data(), value.size());
}

void LoadArchiveString(std::string& value, CDownloadArchive& archive) {
    std::uint16_t length = 0;
    archive >> length;
    std::string bytes(length, '\0');
    // Reads all counted bytes before cutting at the zero, so the stream stands at the next field:
    // a count of 5 with "ab", a zero and "cd" gives "ab" and consumes five bytes. The caller's
    // string changes only once the read has succeeded.
    archive.Read(bytes.data(), length);
    std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    value = std::move(bytes);
}
