#pragma once
// Values every program of the system must agree on (the record files one
// program writes, another reads). They are settings under the system's key
// Software\Quorvane\Marvessa, optional, with the system's default values.

#include <string>

// "RecordCipherKey": the 8-character key of the record files. A value that is
// not exactly 8 characters long is refused with a CAPPException.
std::string RecordCipherKey();

// "WorkspacePassword": the password of the election database's workspace user.
std::string WorkspacePassword();

// "MediaIsPlainFolder" (DWORD, default 0): nonzero lets a plain folder count
// as the removable election medium (tests and the demo).
bool MediaIsPlainFolder();

// "CardAccessCode" (DWORD, low 16 bits, default 0x2E91): the card access code
// every program passes to the card library's record functions. A value stored
// with another type is refused with a CAPPException.
unsigned short CardAccessCode();
