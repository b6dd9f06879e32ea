#pragma once
// The card library's module-wide state, shared by every caller in the
// process (the system calls the library from one thread only): the detected
// reader type, the last status, the time scale of the serial line, and the
// set of descriptors OpenVekHandler opened. A caller's slot is trusted only
// while it holds one of those: anything else in it (0, -1, a descriptor the
// caller opened itself, a number since closed) is never read, written or
// closed by the library.

#include <cstdint>

namespace passlet {

std::int32_t ReaderType();
void SetReaderType(std::int32_t type);

// Stores status as the last status and returns it.
std::int32_t Keep(std::int32_t status);
std::int32_t LastStatus();

// The descriptor in the caller's slot when the library opened it, else -1.
int SlotHandle(const std::int32_t* slot);
void TrustHandle(int handle);
void ForgetHandle(int handle);

// Serial time-outs and pauses are scaled by this percentage (1-100), taken
// from the ReaderTimePercent setting each time a reader is opened.
void SetTimePercent(unsigned percent);
// milliseconds scaled, never below 1.
unsigned Scaled(unsigned milliseconds);

}  // namespace passlet
