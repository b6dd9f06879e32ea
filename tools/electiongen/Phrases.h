#pragma once
// The voter-facing wording the generator fills in where a description leaves
// it out: the 34 screen texts and the ballot phrases, in the languages the
// generator knows (en, es, fr, pt). Strings are UTF-8.

#include <string>
#include <vector>

namespace electiongen {

struct ScreenTextDefault {
    int textId;
    bool plain;  // a caption or a format, not rich text
    const char* text[4];  // en, es, fr, pt
};

// The screen texts in the order of the terminal's screen-text table.
const std::vector<ScreenTextDefault>& ScreenTextDefaults();

// A ballot phrase ("voteFor1", "voteForN" with {n}, "voteYesNo", "yes", "no",
// "writeIn", "straightParty", "footer", "writeInByLine") in a language code;
// English for a language the generator does not know.
std::string Phrase(const std::string& key, const std::string& languageCode);

}  // namespace electiongen
