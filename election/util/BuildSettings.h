#pragma once
// Values every program of the system must agree on (the record files one
// program writes, another reads). They are settings under the system's key
// Software\Quorvane\Marvessa, optional, with the system's default values.

#include <array>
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

// "MemoryCardWriteCode": the 8-byte write code of coded memory cards, as 16
// hexadecimal digits (default A35C0E719B24D866). A value that is not exactly
// 16 hexadecimal digits is refused with a CAPPException.
std::array<unsigned char, 8> MemoryCardWriteCode();

// "FileCardTransportCode": the 8-byte code new file-system cards carry from
// their maker, as 16 hexadecimal digits (default 3132333435363738). Same rules.
std::array<unsigned char, 8> FileCardTransportCode();

// "ReaderTimePercent" (DWORD 1-100, default 100): every serial time-out and
// pause of the card library is scaled by this percentage (tests and the demo
// lower it). A value outside 1-100 is refused with a CAPPException.
unsigned ReaderTimePercent();
