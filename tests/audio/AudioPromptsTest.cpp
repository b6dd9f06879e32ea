// The prompts a voter hears, as exact clip lists, driven by keys, by the ends
// of clips (the recording device's cue) and by a fake clock.
#include <gtest/gtest.h>

#include "AudioBallotFixture.h"

using namespace audiotest;
using Clips = std::vector<std::string>;

namespace {

Clips operator+(Clips a, const Clips& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A race's prompts: its clip, then "Press n", "ToVoteFor" and the candidate's
// clip for each consideration id given, "MoreCandidates" after a seventh.
Clips Prompts(int issue, const std::vector<int>& considerations) {
    Clips clips = {"race" + std::to_string(issue)};
    int n = 0;
    for (int c : considerations) {
        ++n;
        clips.push_back("Press" + std::to_string(n) + ".wav");
        clips.push_back("ToVoteFor.wav");
        clips.push_back("c" + std::to_string(issue) + "." + std::to_string(c));
    }
    if (n == 7)
        clips.push_back("MoreCandidates.wav");
    clips.push_back("RaceInstructions.wav");
    return clips;
}

Clips Review(int issue, const std::vector<int>& chosen) {
    Clips clips = {"race" + std::to_string(issue), chosen.empty() ? "RaceNotVoted.wav" : "RaceVoted.wav"};
    for (int c : chosen)
        clips.push_back("c" + std::to_string(issue) + "." + std::to_string(c));
    clips.push_back("RaceReview.wav");
    return clips;
}

const Clips kInvalidInRace = {"InvalidSelection.wav", "RaceInstructions.wav"};
const Clips kNotVoted = {"RaceNotVoted.wav"};

struct PromptsTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(election.opened) << (election.boxes.empty() ? "" : election.boxes.front()); }
    AudioElection election;
};

TEST_F(PromptsTest, PagesTenAndExactlySevenCandidates) {
    AudioVoteRun run(election);
    EXPECT_EQ(run.Hear(), Clips{"instructions.wav"} + Prompts(10, {1, 2, 3}));
    // Leaving a race without a choice says so, waiting, before the next race.
    const std::size_t before = run.device->Log().size();
    EXPECT_EQ(run.Press('9'), kNotVoted + Prompts(11, {1, 2, 3}));
    EXPECT_TRUE(run.device->Log().at(before).waited);
    EXPECT_EQ(run.Press('9'), kNotVoted + Prompts(12, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(run.Press('8'), Prompts(12, {8, 9, 10}));
    EXPECT_EQ(run.Press('8'), Prompts(12, {}));  // past the last candidate
    // 13 (recall) left without a choice keeps 14 closed; 15 and 17 lead to 18.
    EXPECT_EQ(run.Press('9'), kNotVoted + Prompts(13, {1, 2}));
    EXPECT_EQ(run.Press('9'), kNotVoted + Prompts(15, {1, 2}));
    EXPECT_EQ(run.Press('9'), kNotVoted + Prompts(17, {1, 2}));
    EXPECT_EQ(run.Press('9'), kNotVoted + Prompts(18, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(run.Press('8'), kInvalidInRace);
    EXPECT_TRUE(run.host.fatalErrors.empty());
}

TEST_F(PromptsTest, ChoosingKeysVoteForTwoAndTheReview) {
    AudioVoteRun run(election);
    run.Hear();
    EXPECT_EQ(run.Press('5'), kInvalidInRace);  // a page of three
    run.Press('9');
    run.Press('9');
    // Vote for 2: the first choice asks for more, on the same page.
    EXPECT_EQ(run.Press('2'), (Clips{"SelectedToVote.wav", "c12.2", "RaceVoteMore.wav"} +
                               Prompts(12, {1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(run.Press('8'), Prompts(12, {8, 9, 10}));
    // The second completes the race: its review follows the confirmation.
    EXPECT_EQ(run.Press('3'), (Clips{"SelectedToVote.wav", "c12.10"} + Review(12, {2, 10})));
    EXPECT_EQ(run.Press('4'), (Clips{"InvalidSelection.wav", "RaceReview.wav"}));
    // 0 in the review clears the race and presents it again.
    EXPECT_EQ(run.Press('0'), Prompts(12, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(run.election.doc.GetPollStatus(), 4);
    EXPECT_EQ(run.vote.Ballot().Races()[2].choiceCount, 0);
    run.Press('1');
    EXPECT_EQ(run.Press('1'), (Clips{"SelectedToVote.wav", "c12.1", "RaceVoteMore.wav"} +
                               Prompts(12, {1, 2, 3, 4, 5, 6, 7})));  // the same one again
    run.Press('7');
    // 9 in the review accepts: no "not voted", straight to the next race.
    EXPECT_EQ(run.Press('9'), Prompts(13, {1, 2}));
    // Coming back to a race with choices opens its review.
    run.Press('1');
    EXPECT_EQ(run.Press('9'), Prompts(14, {1, 3}));  // the recall opened the successor race; 14.2 is skipped
}

TEST_F(PromptsTest, TheCastQuestionAndGoingOverAllRacesAgain) {
    AudioVoteRun run(election);
    run.Hear();
    run.Press('1');  // straight party Blue
    for (int i = 0; i < 20 && !run.vote.Ballot().IsAskingToCast(); ++i)
        run.Press('9');
    ASSERT_TRUE(run.vote.Ballot().IsAskingToCast());
    EXPECT_EQ(run.Press('5'), (Clips{"InvalidSelection.wav", "CastBallot.wav"}));
    EXPECT_EQ(run.Press('8'), (Clips{"InvalidSelection.wav", "CastBallot.wav"}));
    // 0: every active race is reviewed again from the first, voted or not.
    EXPECT_EQ(run.Press('0'), Review(10, {1}));
    EXPECT_EQ(run.Press('9'), Review(11, {}));  // Blue matched two of its candidates: left to the voter
    EXPECT_EQ(run.Press('9'), Review(12, {}));
    EXPECT_EQ(run.Press('9'), Review(13, {}));
    EXPECT_EQ(run.Press('9'), Review(15, {}));
    EXPECT_EQ(run.Press('9'), Review(17, {}));
    EXPECT_EQ(run.Press('9'), Review(18, {}));
    EXPECT_EQ(run.Press('9'), Review(19, {}));
    EXPECT_EQ(run.Press('9'), Clips{"CastBallot.wav"});
    EXPECT_EQ(run.Press('9'), Clips{"VoteRecorded.wav"});
    EXPECT_EQ(run.host.closeRequests, 1);
    EXPECT_EQ(run.election.doc.GetPublicCount(), 1);
}

TEST_F(PromptsTest, WithoutAnActiveRaceTheCastQuestionFollowsTheInstructions) {
    CAudioVoter voter = AudioVoteRun::DefaultVoter();
    voter.ballotId = 99;  // no issue on it
    AudioVoteRun run(election, voter);
    EXPECT_EQ(run.Hear(), (Clips{"instructions.wav", "CastBallot.wav"}));
    EXPECT_EQ(run.Press('0'), Clips{"CastBallot.wav"});
    EXPECT_EQ(run.Press('9'), Clips{"VoteRecorded.wav"});
}

TEST_F(PromptsTest, SilenceReplaysTheQueueAndAVolumeKeyStopsTheTimer) {
    AudioVoteRun run(election);
    run.Hear();
    ASSERT_TRUE(run.timer.running);
    auto silence = [&] { run.vote.OnSilence(); };
    run.timer.Advance(std::chrono::milliseconds(9999), silence);
    EXPECT_TRUE(run.Heard().empty());
    run.timer.Advance(std::chrono::milliseconds(1), silence);
    EXPECT_EQ(run.Hear(), Prompts(10, {1, 2, 3}));  // from its first clip
    // After an answer the queue heard again is the answer's.
    run.Press('7');
    run.timer.Advance(std::chrono::milliseconds(10000), silence);
    EXPECT_EQ(run.Hear(), kInvalidInRace);
    // A volume key while silent: the timer stops, nothing is repeated.
    EXPECT_TRUE(run.timer.running);
    run.vote.OnKeyDown('#', 1);
    EXPECT_FALSE(run.timer.running);
    run.timer.Advance(std::chrono::milliseconds(60000), silence);
    EXPECT_TRUE(run.Hear().empty());
    // A volume key while a clip plays leaves the clip playing.
    run.vote.OnKeyDown('0', 1);
    run.vote.OnKeyDown('*', 1);
    EXPECT_EQ(run.Hear(), Prompts(10, {1, 2, 3}));
    EXPECT_EQ(run.device->Log().back().stopped, false);
}

// A first clip longer than the silence: the replay is heard to its end once,
// and the silence counts again only from there.
TEST_F(PromptsTest, SilenceReplaysOnceUntilTheReplayHasPlayedOut) {
    AudioVoteRun run(election);
    run.Hear();
    int expiries = 0;
    auto silence = [&] {
        ++expiries;
        run.vote.OnSilence();
    };
    run.timer.Advance(std::chrono::milliseconds(10000), silence);
    EXPECT_EQ(expiries, 1);
    EXPECT_FALSE(run.timer.running);
    run.timer.Advance(std::chrono::milliseconds(30000), silence);  // its first clip still plays
    EXPECT_EQ(expiries, 1);
    EXPECT_EQ(run.Hear(), Prompts(10, {1, 2, 3}));
    EXPECT_TRUE(run.timer.running);
    run.timer.Advance(std::chrono::milliseconds(10000), silence);
    EXPECT_EQ(expiries, 2);
}

TEST_F(PromptsTest, KeysAreTakenOnceAndSlashIsHash) {
    AudioVoteRun run(election);
    run.Hear();
    run.vote.OnKeyDown('9', 2);  // auto-repeat
    run.vote.OnKeyDown('\x1b', 1);  // Escape
    run.vote.OnKeyDown('\r', 1);  // Enter
    run.vote.OnKeyDown('a', 1);
    EXPECT_TRUE(run.Hear().empty());
    EXPECT_TRUE(run.timer.running);
    ASSERT_TRUE(WaveOutSetVolume(0x8000'8000));
    run.vote.OnKeyDown('/', 1);
    std::uint32_t volume = 0;
    WaveOutGetVolume(&volume);
    EXPECT_EQ(volume, 0x9000'9000u);
}

TEST_F(PromptsTest, VolumeStepsWithinItsBoundsOnBothChannels) {
    AudioVoteRun run(election);
    struct Case {
        std::uint32_t before;
        char key;
        std::uint32_t after;
    };
    const Case cases[] = {
        {0xFFFF'FFFF, '#', 0xFFFF'FFFF}, {0x0000'EFFE, '#', 0xFFFE'FFFE}, {0x0000'EFFF, '#', 0xEFFF'EFFF},
        {0x1234'8000, '*', 0x7000'7000}, {0x0000'1000, '*', 0x1000'1000}, {0x0000'1001, '*', 0x0001'0001},
        {0x0000'0000, '#', 0x1000'1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        WaveOutSetVolume(c.before);
        run.vote.Ballot().ChangeVolume(c.key);
        std::uint32_t volume = 0;
        WaveOutGetVolume(&volume);
        EXPECT_EQ(volume, c.after);
    }
    // The clips played afterwards are scaled by it.
    WaveOutSetVolume(0x0000'8000);
    run.Press('0');
    const auto log = run.device->Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().clip.samples.front(), 136);  // 0x90 at half: 128 + 16 / 2
}

TEST_F(PromptsTest, AMissingOrBadPromptFileIsAPlayError) {
    struct Case {
        const char* name;
        std::function<void(AudioElection&)> damage;
    };
    const Case cases[] = {
        {"missing", [](AudioElection& e) { std::filesystem::remove(e.main / "Press2.wav"); }},
        {"not a wave file", [](AudioElection& e) { testsupport::WriteFileBytes(e.main / "Press2.wav", "RIFF....WAVEjunk"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioElection e;
        ASSERT_TRUE(e.opened);
        c.damage(e);
        AudioVoteRun run(e);
        EXPECT_EQ(run.Hear(), (Clips{"instructions.wav", "race10", "Press1.wav", "ToVoteFor.wav", "c10.1"}));
        EXPECT_EQ(run.host.fatalErrors, Clips{"Error playing audio."});
        EXPECT_TRUE(run.vote.FatalErrorReported());
        EXPECT_FALSE(run.timer.running);
        EXPECT_TRUE(run.Press('9').empty());  // silent from then on
        run.vote.Close();
        EXPECT_EQ(run.card.Count("EjectCard"), 0);  // the error screen keeps the card out already
        EXPECT_EQ(run.host.exitScreens, 0);
    }
}

TEST_F(PromptsTest, ADeviceThatCannotOpenIsReported) {
    AudioVoteRun run(election);
    run.Hear();
    run.device->FailNextOpen();
    EXPECT_TRUE(run.Press('0').empty());
    EXPECT_EQ(run.host.fatalErrors, Clips{"Error openning audio device."});
}

}  // namespace
