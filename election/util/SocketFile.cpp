/*
 * Forwards file calls to a borrowed socket, each through Socket(), which throws once the socket
 * has been detached.
 */
#include "election/util/SocketFile.h"

#include "election/util/APPException.h"
#include "election/util/BufferedSocket.h"

CSocketFile::CSocketFile(CBufferedSocket& socket, bool partialRead) : m_socket(&socket), m_partialRead(partialRead) {}

CBufferedSocket& CSocketFile::Socket() const {
    if (!m_socket)
        ThrowInternalError();
    return *m_socket;
}

std::uint32_t CSocketFile::Read(void* buffer, std::uint32_t count) {
    // A partial read may return fewer bytes than asked, so the caller must use the returned count.
    if (m_partialRead)
        return static_cast<std::uint32_t>(Socket().ReadSome(buffer, count));
    Socket().ReadExact(buffer, count);
    return count;
}

void CSocketFile::Write(const void* buffer, std::uint32_t count) {
    Socket().Write(buffer, count);
}

void CSocketFile::Flush() {
    Socket().Flush();
}
