#pragma once
// The thread's last error code, as the platform's error functions keep it,
// and the codes that errno values stand for. Socket errors take the Winsock
// codes whose texts the system's I/O exception knows (10004 "Interrupted
// system call" ... 10065 "No route to host"); any other errno value takes a
// code of its own range, whose text is the C library's.

#include <cstdint>
#include <string>

// The thread's last error.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

// Codes kErrnoCodeBase + errno carry errno values without a Winsock code.
constexpr std::uint32_t kErrnoCodeBase = 0xE0000000u;

// The code an errno value stands for.
std::uint32_t ErrorCodeFromErrno(int error);
// Sets the thread's last error from errno and returns it.
std::uint32_t SetLastErrorFromErrno();

// The system's text of a code taken from errno (kErrnoCodeBase range), or
// empty when the code is not one.
std::string SystemErrorText(std::uint32_t code);
