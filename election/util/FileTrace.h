#pragma once
// The trace facility. Every trace line reaches CFileTrace::Write, which sends
// the first 1024 bytes to the trace listener when one is bound and always
// passes the whole text to the debugger output.

#include <cstddef>

class CFileTrace {
public:
    static constexpr std::size_t kListenerBufferSize = 1024;
    static constexpr const char* kFileName = "Kvt File Tracer";

    // Creates the process-wide trace file on first use; later calls do nothing.
    static CFileTrace& Create();

    void Write(const void* buffer, std::size_t count);

private:
    CFileTrace() = default;
};

// Formats printf-style into a 512-byte buffer and writes the line to the trace.
// A result of more than 511 characters raises the internal error. The format
// is always a constant of the program, never outside text.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for destructors and error handlers: never throws, and cuts an
// over-long result to 511 characters.
void TraceNoThrow(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
