#pragma once
// A buffered socket presented as a file, so that the transfer stream reads
// and writes through it.

#include <cstdint>

#include "platform/File.h"

class CBufferedSocket;

class CSocketFile : public CFile {
public:
    // The socket stays the caller's. With partialRead a read returns what is
    // there instead of waiting for the full count.
    CSocketFile(CBufferedSocket& socket, bool partialRead);

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    // Sends what is buffered.
    void Flush() override;
    bool IsOpen() const override { return m_socket != nullptr; }
    // Forgets the socket; the transfer detaches before it closes the socket.
    // Reading or writing afterwards is an internal error.
    void Detach() { m_socket = nullptr; }

private:
    CBufferedSocket& Socket() const;

    CBufferedSocket* m_socket;
    bool m_partialRead;
};
