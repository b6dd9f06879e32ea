/*
 * Reads and writes a gzip file through zlib, turning zlib's status codes into exceptions. Open
 * fixes the path and direction and clears the fault; Read and Write then use the handle until
 * Close or Abort drops it. Read and Close record in m_fault whether the stream was damaged or cut
 * short, and CheckRest reads on to the end to settle that question.
 */
#include "election/GzipFile.h"

#include <zlib.h>

#include <cerrno>
#include <climits>

#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "platform/NotSupportedException.h"

namespace {
gzFile Handle(void* file) {
    return static_cast<gzFile>(file);
}
}  // namespace

CGzipFile::CGzipFile(const std::string& path, unsigned openFlags) {
    if (path.empty())
        ThrowInternalError();
    CFileException error;
    if (!Open(path, openFlags, &error))
        throw error;
}

CGzipFile::~CGzipFile() {
    Abort();
}

// Builds the mode for gzopen from the open flags: modeCreate with modeWrite and typeBinary gives
// "wb", adding modeNoTruncate gives "ab", and typeBinary alone gives "rb".
std::string CGzipFile::ModeString(unsigned openFlags) {
    char letter;
    if (openFlags & modeCreate)
        letter = (openFlags & modeNoTruncate) ? 'a' : 'w';
    else
        letter = (openFlags & modeWrite) ? 'a' : 'r';
    std::string mode(1, letter);
    if ((letter == 'r' && (openFlags & modeReadWrite)) || (letter != 'r' && !(openFlags & modeWrite)))
        mode += '+';
    mode += (openFlags & typeBinary) ? 'b' : 't';
    return mode;
}

bool CGzipFile::Open(const std::string& path, unsigned openFlags, CFileException* error) {
    if (path.empty())
        ThrowInternalError();
    if (m_file)
        Abort();
    // A failed gzopen returns just a null handle, so errno is cleared first; otherwise a leftover
    // value would be reported as the cause.
    errno = 0;
    gzFile file = gzopen(path.c_str(), ModeString(openFlags).c_str());
    if (!file) {
        if (error)
            *error = CFileException(CFileException::ErrnoToException(errno), errno, path);
        Abort();
        return false;
    }
    m_file = file;
    m_fileName = path;
    m_reading = ModeString(openFlags)[0] == 'r';
    m_reachedEnd = false;
    m_fault = Fault::none;
    return true;
}

void CGzipFile::RequireOpen() const {
    if (!m_file)
        ThrowInternalError();
}

// The two bounds differ at the edge: the check-in station refuses a count equal to its limit, for
// reads and writes alike, while the terminal accepts one equal to its limit and does not bound
// writes.
void CGzipFile::CheckRequestSize(std::uint32_t count, bool reading) const {
    if (IsCheckInStation()) {
        if (count >= kCheckInRequestLimit)
            ThrowInternalError();
    } else if (reading && count > kTerminalReadLimit) {
        ThrowInternalError();
    }
}

std::uint32_t CGzipFile::Read(void* buffer, std::uint32_t count) {
    if (count == 0)
        return 0;
    RequireOpen();
    CheckRequestSize(count, true);
    errno = 0;
    int got = gzread(Handle(m_file), buffer, count);
    int status = Z_OK;
    // A short count can hide an error without a negative result, so zlib is asked in both cases.
    if (got < 0 || static_cast<std::uint32_t>(got) < count)
        gzerror(Handle(m_file), &status);
    if (got < 0) {
        // Recorded before the throw, since the exception below is a generic one and does not name
        // the damage.
        if (status == Z_DATA_ERROR)
            m_fault = Fault::damaged;
        if (status == Z_ERRNO && errno != 0)
            CFileException::ThrowErrno(errno, m_fileName);
        CFileException::Throw(CFileException::genericException, -1, m_fileName);
    }
    if (static_cast<std::uint32_t>(got) < count) {
        // zlib marks input that ends inside the compressed data or its trailer
        // with Z_BUF_ERROR; a clean end of the stream leaves no error.
        if (status == Z_BUF_ERROR) {
            m_fault = Fault::cutShort;
            ThrowInternalError();
        }
        // With 40 bytes left, a request for 100 returns 40 and sets this. A request for exactly 40
        // does not; the next one returns 0 and does.
        m_reachedEnd = true;
    }
    return static_cast<std::uint32_t>(got);
}

void CGzipFile::Write(const void* buffer, std::uint32_t count) {
    if (count == 0)
        return;
    RequireOpen();
    CheckRequestSize(count, false);
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
        // gzwrite returns an int, so pieces of at most 1 GiB keep its result in range; 2.5 GiB
        // goes out as 1, 1 and 0.5.
        unsigned piece = count > (1u << 30) ? (1u << 30) : count;
        int written = gzwrite(Handle(m_file), in, piece);
        // Anything less than the whole piece is a failure, never a success.
        if (written <= 0 || static_cast<unsigned>(written) != piece)
            CFileException::Throw(CFileException::genericException, -1, m_fileName);
        in += piece;
        count -= piece;
    }
}

void CGzipFile::Flush() {
    if (!m_file)
        return;
    errno = 0;
    int status = gzflush(Handle(m_file), Z_PARTIAL_FLUSH);
    if (status == Z_OK)
        return;
    if (status == Z_STREAM_ERROR)
        CFileException::Throw(CFileException::diskFull, -1, m_fileName);
    if (status == Z_ERRNO && errno != 0)
        CFileException::ThrowErrno(errno, m_fileName);
    CFileException::Throw(CFileException::genericException, -1, m_fileName);
}

void CGzipFile::Close() {
    RequireOpen();
    gzFile file = Handle(m_file);
    // Forgotten before gzclose, so that a throw below cannot lead the destructor to close the same
    // handle twice.
    m_file = nullptr;
    const int status = gzclose(file);
    if (status == Z_OK)
        return;
    // Closing a reading stream says Z_BUF_ERROR when the data read ahead of
    // the reader ended inside the compressed data: the file is cut short.
    if (m_reading && status == Z_BUF_ERROR) {
        m_fault = Fault::cutShort;
        ThrowInternalError();
    }
    CFileException::Throw(CFileException::diskFull, -1, m_fileName);
}

// Drains what is left so that zlib reaches the trailer and checks it, then closes. With 10000
// bytes left the loop reads 4096, 4096 and 1808, and the short read ends it. If Read throws, the
// file stays open until Close or Abort.
CGzipFile::Fault CGzipFile::CheckRest() noexcept {
    if (!m_file || !m_reading || m_fault != Fault::none)
        return m_fault;
    try {
        char rest[4096];
        while (Read(rest, sizeof rest) == sizeof rest) {
        }
        Close();
    } catch (...) {
        // The fault, if any, is recorded; any other failure tells nothing of
        // the stream.
    }
    return m_fault;
}

// Drops gzclose's result, because the destructor runs through here and must not throw; with no
// file open it does nothing.
void CGzipFile::Abort() noexcept {
    if (m_file)
        gzclose(Handle(m_file));
    m_file = nullptr;
}

std::uint64_t CGzipFile::GetPosition() const {
    // A closed file is reported as an internal error before the unsupported call is, here and in
    // Seek.
    RequireOpen();
    throw CNotSupportedException();
}

std::uint64_t CGzipFile::Seek(std::int64_t, SeekPosition) {
    RequireOpen();
    throw CNotSupportedException();
}
