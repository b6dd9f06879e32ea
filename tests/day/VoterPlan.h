#pragma once
// One voter's day, as the test plans it: how the card is written (at the
// station by a worker's entries, or by the card programming tool from a
// registration file), what the card must carry, which ballot the terminal
// must open, what the voter touches (or presses on the audio keypad) and the
// marks the cast ballot must hold. The test's own count is made from these
// tables alone.

#include <array>
#include <string>
#include <vector>

#include "SimCard.h"

namespace day {

// A choice's place among the contest's choices as the ballot lists them
// (the description's order), or the contest's write-in slot.
constexpr int kWriteIn = -1;

// One touch on the ballot.
struct BallotTouch {
    int contest = 0;
    int choice = 0;
    std::string writeIn{};        // the name typed on the key grid, for the write-in slot
    bool twiceQuickly = false;  // touched again at once: a changed mind
};

// A mark the cast ballot holds.
struct Mark {
    int contest = 0;
    int choice = 0;       // kWriteIn for a written-in name
    std::string writeIn{};  // that name
};

enum class CardWriter { Station, Passforge };

// What the poll worker enters at the station. An empty name leaves the box
// or list as the station shows it.
struct StationEntry {
    std::string typedLevel1{};  // typed into the Level1 box
    std::string level1{};       // chosen in the Level1 list
    std::string level2{};       // chosen in the Level2 list
    std::string party{};        // chosen in the Party list
    std::string voterId{};
    bool challenged = false;
    bool audio = false;
    // The id already has a card: the station asks first, and the worker answers No.
    bool askedAgain = false;
};

struct Voter {
    std::string who{};  // names the voter in failure messages
    CardWriter writer = CardWriter::Station;
    StationEntry entry{};
    std::string registrationLine{};  // for the card programming tool
    readersim::CardKind cardKind = readersim::CardKind::MemoryCoded;

    // The card written: the id, levels and party it carries.
    std::string cardId{};
    int level1 = -1, level2 = -1, party = -1;

    int ballot = 0;            // the ballot the terminal must open
    std::string language{};      // the language button touched ("" leaves the default)
    std::vector<BallotTouch> touches{};
    std::string keys{};          // an audio voter's keypad, one key after each pause
    std::vector<Mark> marks{};   // what the cast ballot holds

    bool WritesCard() const { return !entry.askedAgain; }
    // The card's Type: a voter's, with the challenged and audio-ballot marks.
    int CardType() const { return 0x01 | (entry.challenged ? 0x10 : 0) | (entry.audio ? 0x20 : 0); }
    bool Counted() const { return !entry.challenged; }
};

// The registration block of the day's challenged voters.
inline const std::array<std::string, 8> kRegistration = {"Doe", "Jane", "Q", "1970", "12 Elm Street",
                                                         "Cedar Falls", "OH", "45001"};

}  // namespace day
