// The clips the election generator writes, tones or speech, are clips the
// terminal's wave reader accepts, and its prompt files are the ones the audio
// ballot plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "Description.h"
#include "Speech.h"
#include "TestSupport.h"
#include "WaveTestSupport.h"
#include "platform/WaveFile.h"
#include "terminal/audio/AudioBallot.h"

namespace fs = std::filesystem;

namespace {

// A refusal is recorded as a non-fatal failure with the parser's reason, so a loop may ignore the
// result and go on to its next clip. A caller that reads the clip afterwards has to assert the
// result. Without a clip argument the parsed clip is dropped.
bool Parses(const std::string& bytes, CWaveClip* clip = nullptr) {
    CWaveClip local;
    std::string why;
    const bool ok = ParseWaveFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), clip ? *clip : local, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
}

// Every clip of an election's texts.
std::vector<std::string> ClipsOf(const electiongen::Election& e) {
    std::vector<std::string> clips;
    // Texts without audio are left out, so the result counts clips, not texts.
    auto add = [&](const std::vector<electiongen::Text>& texts) {
        for (const auto& t : texts)
            if (!t.audio.empty())
                clips.push_back(t.audio);
    };
    for (const auto& c : e.contests) {
        add(c.texts);
        for (const auto& choice : c.choices)
            add(choice.texts);
    }
    for (const auto& p : e.voterGroups)
        add(p.texts);
    for (const auto& h : e.ballotHeaders)
        add(h.texts);
    return clips;
}

// As a set, so that neither the order of the prompts nor a repeated name matters in the
// comparison.
std::set<std::string> PlayedPromptFiles() {
    return {std::begin(CAudioBallot::kPromptFiles), std::end(CAudioBallot::kPromptFiles)};
}

TEST(GeneratedClips, ToneClipsAndPromptFilesAreAcceptedWaveFiles) {
    const auto general = electiongen::LoadDescription(testsupport::SourcePath("tools/elections/general.json").string());
    const auto clips = ClipsOf(general);
    // Without this floor a description that gave no clips would pass, as the loop below would have
    // nothing to check.
    ASSERT_GT(clips.size(), 50u);
    for (const std::string& clip : clips)
        Parses(clip);

    const fs::path folder = testsupport::ArtifactPath("audio-prompts");
    fs::create_directories(folder);
    std::ostringstream log;
    electiongen::ClipMaker tones(false, log);
    const auto written = electiongen::WritePromptFiles(folder.string() + "/", "en", tones);
    // Equality catches both directions: a prompt the ballot plays but nobody writes, and a file
    // written that the ballot never plays.
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()), PlayedPromptFiles());
    for (const std::string& name : written)
        Parses(testsupport::ReadFileBytes(folder / name));
    EXPECT_EQ(log.str(), "");
}

TEST(GeneratedClips, WithoutTheSpeakerTheClipsAreTonesAndTheGeneratorSaysSo) {
    auto e = electiongen::LoadDescription(testsupport::SourcePath("tools/elections/minimal.json").string());
    std::ostringstream log;
    // Speech is asked for, but through a program name that cannot be run, which forces the
    // fallback to tones.
    electiongen::ClipMaker maker(true, log, "marvessa-no-such-speaker");
    electiongen::SpeakElection(e, maker);
    EXPECT_FALSE(maker.Speaking());
    // The whole log is compared, so the notice may appear once only, however many clips are made.
    EXPECT_EQ(log.str(), "electiongen: marvessa-no-such-speaker cannot be run; the clips are tones\n");
    const auto clips = ClipsOf(e);
    EXPECT_EQ(clips.size(), 3u + 7u + 1u);  // three contests, seven choices (no write-in), the title
    for (const std::string& clip : clips)
        Parses(clip);
}

TEST(GeneratedClips, SpokenClipsAreAcceptedWaveFiles) {
    std::ostringstream log;
    electiongen::ClipMaker maker(true, log);
    // The probe is made before Speaking() is asked. Where speech cannot be run the test is
    // skipped, not failed, as the fallback to tones has its own test above.
    const std::string probe = maker.Clip("Press 1", "en", 1);
    if (!maker.Speaking())
        GTEST_SKIP() << "espeak-ng cannot be run here: " << log.str();
    CWaveClip clip;
    ASSERT_TRUE(Parses(probe, &clip));
    EXPECT_EQ(clip.format.channels, 1);
    // More than a quarter of a second: at 22050 Hz, over 5512 frames.
    EXPECT_GT(clip.FrameCount(), static_cast<std::size_t>(clip.format.sampleRate) / 4);  // a word takes time
    // In another language, and one espeak-ng has no voice for.
    Parses(maker.Clip("Vote por uno", "es", 2));
    // A language without a voice must still give a clip that parses; the log then names the
    // language.
    Parses(maker.Clip("Vote for one", "zz", 3));
    EXPECT_NE(log.str().find("no voice \"zz\""), std::string::npos);

    const fs::path folder = testsupport::ArtifactPath("audio-prompts-spoken");
    fs::create_directories(folder);
    for (const std::string& name : electiongen::WritePromptFiles(folder.string() + "/", "en", maker))
        Parses(testsupport::ReadFileBytes(folder / name));
}

TEST(GeneratedClips, StreamedWaveHeadersAreRepaired) {
    // What espeak-ng writes to a pipe: sizes it could not fill in.
    std::string streamed = wavetest::Wave({1, 1, 22050, 16}, std::string(10, '\x11'));
    // Offset 4 holds the RIFF size and offset 40 the data chunk's size (12 bytes of RIFF header, 8
    // + 16 of format chunk, 4 of "data"). Both become 0x7FFFFFF0, far more than the 54 bytes the
    // file has.
    streamed.replace(4, 4, "\xf0\xff\xff\x7f");
    streamed.replace(40, 4, "\xf0\xff\xff\x7f");
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t sampleBytes;  // 0: refused
    };
    // The samples are five 16-bit mono frames, 10 bytes. One byte more is half a frame, which the
    // repair has to drop because the parser refuses partial frames.
    const Case cases[] = {
        {"sizes unknown", streamed, 10},
        {"a partial frame at the end", streamed + "\x01", 10},
        {"no data chunk", wavetest::Riff(wavetest::Chunk("fmt ", wavetest::FmtBody({}))), 0},
        {"not a wave file", "hello", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string repaired = electiongen::RepairStreamedWave(c.bytes);
        // Input that cannot be repaired comes back as an empty string, so there is no clip to
        // parse.
        if (!c.sampleBytes) {
            EXPECT_EQ(repaired, "");
            continue;
        }
        CWaveClip clip;
        ASSERT_TRUE(Parses(repaired, &clip));
        EXPECT_EQ(clip.samples.size(), c.sampleBytes);
    }
}

TEST(GeneratedClips, TheSpokenTextIsTheRichTextsPlainText) {
    // Braces and the backslash are RTF syntax and must come back as plain characters. The second
    // piece holds Windows-1252 bytes, expected as UTF-8: 0xE9 becomes C3 A9 and 0x80, the euro
    // sign, E2 82 AC. The two pieces are joined by a full stop and a space.
    const std::string rtf =
        electiongen::MakeRtf({{"Governor {and} Lt. \\ Gov", true, false, 28}, {std::string("Jos\xe9 \x80", 6), false, false, 24}});
    EXPECT_EQ(electiongen::PlainTextOfRtf(rtf), "Governor {and} Lt. \\ Gov. Jos\xc3\xa9 \xe2\x82\xac");
}

}  // namespace
