#pragma once
// The voter-facing wording the generator fills in where a description leaves
// it out: the 34 screen texts and the ballot phrases, in the languages the
// generator knows (en, es, fr, pt). Strings are UTF-8.

#include <string>
#include <vector>

namespace electiongen {

// How a screen text is set, for the place the terminal shows it in.
enum class TextLook {
    Key,       // a key of the write-in keyboard: plain text in the keyboard's own font
    Caption,   // a button's caption, a heading, the page number: bold, centred
    Label,     // one line in a box one line high (beside a value, or over a button)
    Greeting,  // one line of the polls-open screen's greetings, one per language: bold
    Message,   // instructions and messages: centred, larger
    Ballot,    // a text in a ballot column, at the size of a choice
    WriteIn,   // the write-in line that shows the name written in
};

struct ScreenTextDefault {
    int textId;
    TextLook look;
    const char* text[4];  // en, es, fr, pt
};

// The screen texts in the order of the terminal's screen-text table.
const std::vector<ScreenTextDefault>& ScreenTextDefaults();

// A ballot phrase ("voteFor1", "voteForN" with {n}, "voteYesNo", "yes", "no",
// "writeIn", "straightParty", "writeInByLine") in a language code;
// English for a language the generator does not know.
std::string Phrase(const std::string& key, const std::string& languageCode);

}  // namespace electiongen
