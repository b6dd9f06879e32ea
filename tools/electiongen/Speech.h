#pragma once
// Spoken clips for the audio ballot. In speech mode every contest, choice,
// party and header text of the election is spoken in its own language by
// espeak-ng (Debian package espeak-ng), and the audio ballot's prompt files
// are written with their wording. espeak-ng is run without a shell, the text
// on its standard input; where it cannot be run the clips are tones, and the
// generator says so once.

#include <iosfwd>
#include <string>
#include <vector>

#include "Election.h"
#include "Encoding.h"

namespace electiongen {

// One prompt file of the audio ballot and what it says.
struct PromptText {
    std::string fileName;
    std::string wording;  // English, UTF-8
};
// Every prompt file the audio ballot plays, in the order of its table.
const std::vector<PromptText>& AudioPrompts();

class ClipMaker {
public:
    // speech: speak with espeak-ng (falling back to tones); otherwise tones.
    // Notes (the fall-back) go to log.
    ClipMaker(bool speech, std::ostream& log, std::string program = "espeak-ng");

    // A whole mono PCM wave file saying the UTF-8 text in the language (an
    // espeak-ng voice such as "en", "es"; a voice it lacks speaks English), or
    // a tone identified by key when speech is off or not available.
    std::string Clip(const std::string& utf8Text, const std::string& languageCode, std::uint32_t key);

    // True while clips are spoken.
    bool Speaking() const { return m_speech; }

private:
    bool Speak(const std::string& utf8Text, const std::string& voice, std::string& wave);
    void FallBack(const std::string& why);

    bool m_speech;
    std::ostream& m_log;
    std::string m_program;
    ClipFormat m_toneFormat;
};

// Replaces the clip of every contest, choice, party and header text (a
// footer has none) with one saying that text in its language.
void SpeakElection(Election& election, ClipMaker& maker);

// Writes the prompt files into folder (ending with '/'), worded in the
// language given. Returns the files written.
std::vector<std::string> WritePromptFiles(const std::string& folder, const std::string& languageCode,
                                          ClipMaker& maker);

// The plain text of one of the generator's rich-text documents (paragraphs
// become sentences), as UTF-8.
std::string PlainTextOfRtf(const std::string& rtf);

// Windows-1252 to UTF-8.
std::string Cp1252ToUtf8(const std::string& text);

// A wave file as espeak-ng writes it to a pipe (sizes it could not go back
// and fill in) made whole: the format kept, the sizes set from the samples.
// Empty when the bytes hold no usable PCM wave.
std::string RepairStreamedWave(const std::string& wave);

}  // namespace electiongen
