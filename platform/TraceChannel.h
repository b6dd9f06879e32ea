#pragma once
// Where trace lines go: the trace listener (a Unix datagram socket bound at a
// per-user runtime path by whoever wants to watch) and the debugger output.

#include <cstddef>
#include <string>

// $XDG_RUNTIME_DIR/marvessa-trace.sock, or /tmp/marvessa-trace-<uid>.sock
// when the runtime folder is not set.
std::string TraceListenerPath();

// Sends one datagram to the listener. Returns false, and sends nothing, when
// no listener is bound. Never blocks.
bool SendToTraceListener(const char* data, std::size_t size);

// The debugger output: standard error, whole text.
void WriteDebuggerOutput(const char* data, std::size_t size);
