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
//                        internal error
//   RemoveCard   any     present: the card writer waits for the card to go

#include <cstdint>

struct CLibrarySettings {
    std::int32_t port = -1;  // -1: CardComPort names no port
    bool noKB = false;
    bool removeCard = false;
    std::int32_t timeoutSeconds = 10;
    bool timeoutInvalid = false;  // Timeout of 0 or less

    static CLibrarySettings Read();
};

// Message 34: the reader port setting names no reader (warning icon).
void ShowNoReaderConfigured();

// The caption of the library's message boxes.
inline constexpr const char* kPassletCaption = "Passlet";
