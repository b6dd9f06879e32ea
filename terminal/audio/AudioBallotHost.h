#pragma once
// What the audio ballot needs of the terminal around it. The terminal's
// application object and its audio ballot dialog provide it; tests provide a
// scripted one. Everything here runs on the GUI thread.

#include <cstdint>
#include <string>

// The voter's card as the audio ballot records it.
struct CAudioVoter {
    std::int32_t ballotId = 0;
    std::int32_t languageId = 0;
    std::int32_t level1 = 0;
    std::int32_t level2 = 0;
    std::int32_t level3 = 0;
    bool challenged = false;       // the card carries the challenged-voter mark
    std::int32_t idNumber = 0;     // the card's ID as a number
    std::string registrationText;  // the card's registration text (challenged cards)
};

class CAudioBallotHost {
public:
    virtual ~CAudioBallotHost() = default;

    // The voter side's fatal path: the card is ejected, the text logged and
    // the error screen shown.
    virtual void ReportFatalError(const std::string& text) = 0;
    // Advances the protected counter. The counter reports its own failure
    // (the voter side's fatal path); false then.
    virtual bool IncrementProtectedCounter() = 0;
    virtual void SetBallotCancelled(bool cancelled) = 0;
    // The terminal's card reader handle slot, for the card library's calls.
    virtual std::int32_t* CardReader() = 0;
    // Shows the exit screen (view state 4) with its 5-second deadline.
    virtual void SelectExitScreen() = 0;
    // Ends the audio ballot's dialog as its window close message does: the
    // dialog then runs CAudioVote::Close. Called once the ballot has been
    // recorded (or its recording failed).
    virtual void CloseAudioBallot() = 0;
};
