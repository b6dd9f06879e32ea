#include "election/util/FileTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "election/util/APPException.h"
#include "platform/TraceChannel.h"

namespace {
constexpr std::size_t kTraceBufferSize = 512;

// Created during static initialisation, before any program code runs.
[[maybe_unused]] CFileTrace& g_traceAtStart = CFileTrace::Create();
}  // namespace

CFileTrace& CFileTrace::Create() {
    static CFileTrace trace;
    return trace;
}

void CFileTrace::Write(const void* buffer, std::size_t count) {
    // Each thread keeps its own copy buffer, so traces from a worker never
    // mix with the interface thread's.
    thread_local char listenerCopy[kListenerBufferSize];
    std::size_t copied = count < kListenerBufferSize ? count : kListenerBufferSize;
    std::memcpy(listenerCopy, buffer, copied);
    SendToTraceListener(listenerCopy, copied);
    WriteDebuggerOutput(static_cast<const char*>(buffer), count);
}

namespace {
// Returns the formatted length; the text in buffer is cut to fit.
int FormatTrace(char (&buffer)[kTraceBufferSize], const char* format, va_list args) {
    return std::vsnprintf(buffer, sizeof(buffer), format, args);
}
}  // namespace

void Trace(const char* format, ...) {
    char buffer[kTraceBufferSize];
    va_list args;
    va_start(args, format);
    int length = FormatTrace(buffer, format, args);
    va_end(args);
    if (length < 0 || static_cast<std::size_t>(length) >= kTraceBufferSize)
        ThrowInternalError();
    CFileTrace::Create().Write(buffer, static_cast<std::size_t>(length));
}

void TraceNoThrow(const char* format, ...) noexcept {
    char buffer[kTraceBufferSize];
    va_list args;
    va_start(args, format);
    int length = FormatTrace(buffer, format, args);
    va_end(args);
    if (length < 0)
        return;
    std::size_t written = static_cast<std::size_t>(length) < kTraceBufferSize ? static_cast<std::size_t>(length)
                                                                             : kTraceBufferSize - 1;
    CFileTrace::Create().Write(buffer, written);
}
