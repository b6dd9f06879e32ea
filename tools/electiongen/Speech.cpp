/*
 * Turns the texts of an election and the fixed prompts into wave clips. A rich text is first
 * stripped to UTF-8 sentences, then ClipMaker pipes it through the speech program and rebuilds the
 * wave header that comes back. When a language's voice fails English is tried, and when that fails
 * too the ClipMaker changes to tones for the rest of its life. SpeakElection and WritePromptFiles
 * share one ClipMaker, so a fall-back in the first holds for the second.
 */
#include "Speech.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>

extern char** environ;

namespace electiongen {
namespace {

// The caller must make sure that four bytes exist at this place. The casts to unsigned keep bytes
// from 0x80 up from sign-extending, and the top byte is widened before its shift so that it cannot
// run into the sign bit of an int.
std::uint32_t Read32(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// Lowest byte first, as RIFF wants it: 36 becomes 24 00 00 00 in hex.
void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Runs the program with its arguments, the input on its standard input;
// collects its standard output. False when it cannot be run or fails.
bool RunWithInput(const std::vector<std::string>& argv, const std::string& input, std::string& output) {
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of the child except for the copies made by dup2 below.
    // A child that held its own copy of in[1] would wait for ever for the end of its input.
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    // The pointers refer to the strings in argv, which must stay unchanged until the spawn is
    // done. The list has to end with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (devNull >= 0)
        close(devNull);
    // The child has its own copies by now. If out[1] stayed open here, the read below would not
    // see the end of the output.
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    // The text goes in while the speech comes out, so neither pipe fills up.
    std::size_t written = 0;
    bool inputOpen = true;
    if (input.empty()) {
        close(in[1]);
        inputOpen = false;
    }
    // A child that exits before it has read its whole input makes write fail with an error instead
    // of ending the generator. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    output.clear();
    char buffer[65536];
    for (;;) {
        // poll passes over an entry whose descriptor is -1, so once the input is closed the loop
        // waits for output alone.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // POLLERR tells that the reader is gone; the write then fails and the input is closed. A
        // write may take part of the text, so written marks where the next one goes on.
        if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in[1]);
                inputOpen = false;
            }
        }
        // A hang-up can arrive with output still in the pipe, so reading goes on until read
        // returns 0.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    if (inputOpen)
        close(in[1]);
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal or with another exit code counts as a failure, even if it wrote
    // some output.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Built at the first call and kept until the program ends, so the reference stays valid. The order
// also sets the tone keys in WritePromptFiles.
const std::vector<PromptText>& AudioPrompts() {
    static const std::vector<PromptText> prompts = {
        {"instructions.wav",
         "Welcome to audio voting. For each race you will hear its candidates, each with a number. Press that "
         "number to vote for the candidate. Press 8 to hear more candidates, 9 to go on to the next race, and 0 "
         "to hear the race again. Press star for a softer voice and pound for a louder one."},
        {"Press1.wav", "Press 1"},
        {"Press2.wav", "Press 2"},
        {"Press3.wav", "Press 3"},
        {"Press4.wav", "Press 4"},
        {"Press5.wav", "Press 5"},
        {"Press6.wav", "Press 6"},
        {"Press7.wav", "Press 7"},
        {"ToVoteFor.wav", "to vote for"},
        {"MoreCandidates.wav", "There are more candidates in this race. Press 8 to hear them."},
        {"RaceInstructions.wav", "Press 9 to go on to the next race, or 0 to hear this race again."},
        {"SelectedToVote.wav", "You have selected to vote for"},
        {"RaceVoteMore.wav", "You may vote for more candidates in this race."},
        {"InvalidSelection.wav", "That is not a valid selection."},
        {"RaceVoted.wav", "In this race you have voted for"},
        {"RaceNotVoted.wav", "You have not voted in this race."},
        {"RaceReview.wav", "Press 9 to accept and go on to the next race, or 0 to clear this race and vote again."},
        {"CastBallot.wav",
         "You have reached the end of the ballot. Press 9 to cast your ballot, or 0 to go over all races again."},
        {"VoteRecorded.wav", "Your ballot has been recorded. Thank you for voting."},
    };
    return prompts;
}

// The log is held by reference and must outlive the ClipMaker. The tone settings give 2000
// samples: 8000 a second for a quarter of a second.
ClipMaker::ClipMaker(bool speech, std::ostream& log, std::string program)
    : m_speech(speech), m_log(log), m_program(std::move(program)) {
    m_toneFormat.sampleRate = 8000;
    m_toneFormat.bitsPerSample = 8;
    m_toneFormat.milliseconds = 250;
}

// Nothing sets m_speech back to true, so the message appears once and later clips start no
// process.
void ClipMaker::FallBack(const std::string& why) {
    if (!m_speech)
        return;
    m_speech = false;
    m_log << "electiongen: " << why << "; the clips are tones\n";
}

// The option -b 1 declares the input as UTF-8. The program writes to a pipe and cannot go back to
// fill in the header's sizes, so its output counts as a clip only after RepairStreamedWave accepts
// it.
bool ClipMaker::Speak(const std::string& utf8Text, const std::string& voice, std::string& wave) {
    std::string streamed;
    if (!RunWithInput({m_program, "-v", voice, "-b", "1", "--stdin", "--stdout"}, utf8Text, streamed))
        return false;
    wave = RepairStreamedWave(streamed);
    return !wave.empty();
}

// Tries the language's voice, then English, then a tone. A missing voice leaves speech on, so the
// next text tries its own voice again; only a failure of English turns speech off.
std::string ClipMaker::Clip(const std::string& utf8Text, const std::string& languageCode, std::uint32_t key) {
    if (m_speech) {
        std::string wave;
        const std::string voice = languageCode.empty() ? "en" : languageCode;
        if (Speak(utf8Text, voice, wave))
            return wave;
        if (voice != "en" && Speak(utf8Text, "en", wave)) {
            m_log << "electiongen: espeak-ng has no voice \"" << voice << "\"; English speaks it\n";
            return wave;
        }
        FallBack(m_program + " cannot be run");
    }
    // The value runs from 300 to 899 and repeats after 600 keys: keys 1 and 601 both give 301. The
    // key itself is passed along as well.
    return MakeToneClip(m_toneFormat, 300.0 + static_cast<double>(key % 600), key);
}

// Keys count up from 1 through contests with their choices, then parties, then headers, so the
// same election gives the same tones. Changing the order of the loops changes them.
void SpeakElection(Election& election, ClipMaker& maker) {
    std::map<std::int32_t, std::string> codes;
    for (const Language& language : election.languages)
        codes[language.id] = language.code;
    std::uint32_t key = 0;
    auto speak = [&](std::vector<Text>& texts) {
        // A language id that the election does not list yields an empty code here, which Clip
        // speaks in English.
        for (Text& text : texts)
            text.audio = maker.Clip(PlainTextOfRtf(text.text), codes[text.languageId], ++key);
    };
    for (Contest& contest : election.contests) {
        speak(contest.texts);
        // Write-in choices and headers of type 3 are passed over: they use up no key and their
        // audio stays as it was.
        for (Choice& choice : contest.choices)
            if (choice.writeIn != 1)
                speak(choice.texts);
    }
    for (VoterGroup& party : election.voterGroups)
        speak(party.texts);
    for (BallotHeader& header : election.ballotHeaders)
        if (header.type != 3)
            speak(header.texts);
}

// The folder is put before the file name as it stands, so it must end with a slash. Keys start at
// 0x7001, apart from those of SpeakElection up to 28672 texts. The names returned are without the
// folder.
std::vector<std::string> WritePromptFiles(const std::string& folder, const std::string& languageCode,
                                          ClipMaker& maker) {
    std::vector<std::string> written;
    std::uint32_t key = 0x7000;
    for (const PromptText& prompt : AudioPrompts()) {
        const std::string clip = maker.Clip(prompt.wording, languageCode, ++key);
        // A file that cannot be opened makes the write fail too, so the one check after it covers
        // both. Files written before the failure stay.
        std::ofstream out(folder + prompt.fileName, std::ios::binary | std::ios::trunc);
        out.write(clip.data(), static_cast<std::streamsize>(clip.size()));
        if (!out)
            throw std::runtime_error("cannot write " + folder + prompt.fileName);
        written.push_back(prompt.fileName);
    }
    return written;
}

// Goes through the document once, dropping groups and control words. For example {\rtf1 Vote\par
// Yes} gives "Vote. Yes": the word rtf1 goes with its space, and par becomes a full stop and a
// space.
std::string PlainTextOfRtf(const std::string& rtf) {
    std::string text;
    int depth = 0;
    int skipGroup = 0;  // depth of a font table or other destination being skipped
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (rtf.compare(i, 10, "{\\fonttbl{") == 0 || rtf.compare(i, 9, "{\\fonttbl") == 0)
                skipGroup = depth;
            continue;
        }
        if (c == '}') {
            // Compared before depth goes down, so groups nested in the font table do not end the
            // skipping; its own closing brace does.
            if (skipGroup == depth)
                skipGroup = 0;
            --depth;
            continue;
        }
        if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf[i + 1];
            if (next == '\\' || next == '{' || next == '}') {
                if (!skipGroup)
                    text += next;
                ++i;
                continue;
            }
            // Two hex digits name one Windows-1252 byte, such as e9 for an accented e. std::stoi
            // throws when they are not hex.
            if (next == '\'' && i + 3 < rtf.size()) {
                if (!skipGroup)
                    text += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
                i += 3;
                continue;
            }
            // A control word is its letters, an optional number and one space that belongs to the
            // word: "\fs24 Hi" leaves "Hi". A second space would be text.
            std::size_t end = i + 1;
            while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                ++end;
            const std::string word = rtf.substr(i + 1, end - i - 1);
            while (end < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-'))
                ++end;
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            // The whole word is compared, so pard adds no sentence end.
            if ((word == "par" || word == "line") && !skipGroup)
                text += ". ";
            // The loop's own step then lands on the first character after the word.
            i = end - 1;
            continue;
        }
        // Line breaks in the source are not text in RTF; paragraphs come from par.
        if (c == '\n' || c == '\r' || skipGroup)
            continue;
        text += c;
    }
    return Cp1252ToUtf8(text);
}

// Bytes outside 0x80 to 0x9F equal their Unicode code point; those within go through the table,
// where unassigned ones become U+FFFD. Byte 0x80 becomes U+20AC, written as E2 82 AC.
std::string Cp1252ToUtf8(const std::string& text) {
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    std::string out;
    for (unsigned char c : text) {
        char32_t code = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Walks the chunks up to the data chunk and writes a new file of just format and samples. The
// format chunk must come before the data; other chunks are dropped.
std::string RepairStreamedWave(const std::string& wave) {
    if (wave.size() < 12 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0)
        return {};
    std::string format;
    std::size_t at = 12;
    while (at + 8 <= wave.size()) {
        const std::string id = wave.substr(at, 4);
        const std::uint32_t size = Read32(wave, at + 4);
        at += 8;
        if (id == "data") {
            // Empty when no format chunk came before, and shorter than 16 when it was cut.
            if (format.size() != 16)
                return {};
            const unsigned blockAlign = static_cast<std::uint8_t>(format[12]) | static_cast<std::uint8_t>(format[13]) << 8;
            std::string samples = wave.substr(at);  // to the end, whatever the size says
            if (blockAlign == 0)
                return {};
            // Drops an unfinished last frame: with two bytes a frame, 4001 bytes become 4000.
            samples.resize(samples.size() - samples.size() % blockAlign);
            std::string out = "RIFF";
            // The RIFF size counts what follows it, with the pad byte: five sample bytes give 4 +
            // 24 + 8 + 5 + 1 = 42. The data size below leaves the pad out.
            Put32(out, static_cast<std::uint32_t>(4 + 8 + format.size() + 8 + samples.size() + samples.size() % 2));
            out += "WAVE";
            out += "fmt ";
            Put32(out, static_cast<std::uint32_t>(format.size()));
            out += format;
            out += "data";
            Put32(out, static_cast<std::uint32_t>(samples.size()));
            out += samples;
            if (samples.size() % 2)
                out += '\0';
            return out;
        }
        // Checked for chunks other than data, whose size may be a filler. Subtracting cannot wrap,
        // as at is no larger than the wave here.
        if (size > wave.size() - at)
            return {};
        if (id == "fmt ")
            format = wave.substr(at, size >= 16 ? 16 : size);
        // Chunks start at even offsets, so an odd size is followed by a pad byte.
        at += size + (size & 1);
    }
    return {};
}

}  // namespace electiongen
