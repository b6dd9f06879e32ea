/*
 * Reading moves a position through the bytes, while writing appends at the end and leaves that
 * position alone. The two therefore do not disturb each other.
 */
#pragma once
// A platform file over bytes in memory, for feeding streams in tests and the
// fuzz targets. It records the size of every read request.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/File.h"

class MemoryFile : public CFile {
public:
    explicit MemoryFile(std::string bytes = {}) : m_bytes(std::move(bytes)) {}

    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        m_reads.push_back(count);
        // A request beyond the end gets what is left, possibly 0 bytes, and does not throw: asking
        // for 5 with 3 left returns 3. The position never passes the size, so the subtraction
        // cannot wrap.
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count, m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    void Write(const void* buffer, std::uint32_t count) override {
        m_bytes.append(static_cast<const char*>(buffer), count);
    }
    void Flush() override { ++m_flushes; }
    // Closing keeps the bytes and the position, so a test can inspect them afterwards.
    void Close() override {}
    void Abort() noexcept override {}
    bool IsOpen() const override { return true; }

    const std::string& bytes() const { return m_bytes; }
    std::size_t position() const { return m_position; }
    const std::vector<std::size_t>& reads() const { return m_reads; }
    int flushes() const { return m_flushes; }

private:
    std::string m_bytes;
    std::size_t m_position = 0;
    std::vector<std::size_t> m_reads;
    int m_flushes = 0;
};
