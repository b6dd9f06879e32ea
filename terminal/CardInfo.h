#pragma once
// The terminal's record of the card in its reader.
//
// Type bits as every program reads them: 0x01 voter, 0x04 administrator,
// 0x08 cancelled (no voter bit), 0x10 challenged voter (the card carries a
// registration block), 0x20 audio ballot, 0x40 magnify; 0 is a disabled card.

#include <cstdint>
#include <string>

struct CCardInfo {
    enum : int {
        kVoter = 0x01,
        kAdministrator = 0x04,
        kCancelled = 0x08,
        kChallenged = 0x10,
        kAudio = 0x20,
        kMagnify = 0x40,
    };

    int Type = 0;
    std::string ID;     // up to 12 characters
    int IDNumber = 0;   // leading decimal digits of ID, held to 32 bits
    std::string PIN;    // up to 4 characters
    int reserved = -1;  // the library's seventh output; not used
    int Level1 = -1, Level2 = -1, Level3 = -1;
    int Party = -1;
    int LanguageId = 0;  // the ballot language in use; never set by a card read
    std::string RegText;  // a challenged voter's registration data as eight quoted tokens

    // Forgets the last card: every field but LanguageId.
    void ResetCard() {
        const int language = LanguageId;
        *this = CCardInfo{};
        LanguageId = language;
    }
};

// The card ID as a number: an optional sign and the leading decimal digits,
// 0 when there are none, the nearest 32-bit limit when it does not fit.
int CardIdNumber(const std::string& id);
