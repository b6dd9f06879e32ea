#pragma once
// The card library's own settings under Software\Quorvane\Marvessa, read
// only, by the PIN dialog and the card writer. The key is opened for reading
// and closed again once the values are read; when it cannot be opened every
// value counts as missing.
//
//   CardComPort  text    "COM1" to "COM8" name reader port 0 to 7; anything
//                        else, or nothing, names no port
//   NoKB         any     present: the PIN dialog shows its on-screen keys
//   Timeout      DWORD   seconds of one waiting period of the card writer:
//                        missing 10, below 10 taken as 10, 0 or less the
//                        internal error; kept as text or with another length
//                        it is no number, and the card writer refuses it
//   RemoveCard   any     present: the card writer waits for the card to go
//
// Where the port names no reader because the settings file cannot be read or
// CardComPort is kept as another type, the words for it go with message 34.

#include <cstdint>
#include <string>

struct CLibrarySettings {
    std::int32_t port = -1;  // -1: CardComPort names no port
    std::string portFault;   // why, where the words of message 34 do not say it
    bool noKB = false;
    bool removeCard = false;
    std::int32_t timeoutSeconds = 10;
    bool timeoutInvalid = false;  // Timeout of 0 or less
    std::string timeoutFault;     // Timeout that is no number: why

    static CLibrarySettings Read();
};

// Message 34: the reader port setting names no reader (warning icon), with
// the cause after it when one is given.
void ShowNoReaderConfigured(const std::string& cause = {});

// The caption of the library's message boxes.
inline constexpr const char* kPassletCaption = "Passlet";
