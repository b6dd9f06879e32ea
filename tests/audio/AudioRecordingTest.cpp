// How an audio vote ends: recorded (in every poll status), cancelled, or
// failed; and that the marks of scripted audio votes reach the results file
// and the totals exactly as the same marks on the screen ballot would.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "AudioBallotFixture.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "election/util/BuildSettings.h"

using namespace audiotest;

namespace {

std::vector<CBallotRecord> StoredBallots(CElectionDoc& doc) {
    std::vector<CBallotRecord> ballots;
    for (int n = 1; n <= doc.GetPublicCount(); ++n) {
        CBallotRecord ballot;
        doc.GetResultsFile()->ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
        ballots.push_back(ballot);
    }
    return ballots;
}

// Leaves every race as it stands until the cast question is asked.
void SkipToCastQuestion(AudioVoteRun& run) {
    run.Hear();
    for (int i = 0; i < 30 && !run.vote.Ballot().IsAskingToCast(); ++i)
        run.Press('9');
    ASSERT_TRUE(run.vote.Ballot().IsAskingToCast());
}

struct EndCase {
    const char* name;
    int pollStatus;
    bool challenged;
    std::int32_t disableResult;
    bool cancel;  // the Cancel button instead of casting
    // Expected:
    int stored;
    std::vector<std::string> fatalErrors;
    std::vector<std::string> cardCalls;
    bool announced;  // "VoteRecorded.wav" heard
    bool cancelledText;
};

TEST(AudioVoteEnd, RecordsCancelsAndFailsAsTheTerminalMust) {
    const EndCase cases[] = {
        {"counting", 5, false, 0, false, 1, {}, {"DisableCard", "EjectCard"}, true, false},
        {"test count in pre-election: card untouched", 4, false, 0, false, 1, {}, {"EjectCard"}, true, false},
        {"challenged card", 5, true, 0, false, 1, {}, {"DisableCard", "EjectCard"}, true, false},
        {"card cannot be disabled", 5, false, 231, false, 0, {"Error disabling passlet. "}, {"DisableCard"}, false, true},
        {"counting ended", 6, false, 0, false, 0, {"Error recording ballot: The polls are not open."}, {}, false, true},
        {"cancelled", 5, false, 0, true, 0, {}, {"EjectCard"}, false, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        AudioElection e;
        ASSERT_TRUE(e.opened);
        if (c.pollStatus != 4)
            e.doc.SetPollStatus(c.pollStatus);
        CAudioVoter voter = AudioVoteRun::DefaultVoter();
        voter.challenged = c.challenged;
        voter.registrationText = c.challenged ? "\"Doe\" \"Jane\"" : "";
        AudioVoteRun run(e, voter);
        if (c.disableResult)
            run.card.Force("DisableCard", c.disableResult);
        EXPECT_TRUE(run.host.cancelled);  // set from the start
        SkipToCastQuestion(run);
        std::vector<std::string> last;
        if (c.cancel) {
            run.vote.Close();
        } else {
            last = run.Press('9');
            EXPECT_EQ(run.host.closeRequests, 1);
            run.vote.Close();  // the dialog's close after the request
        }
        EXPECT_EQ(last == std::vector<std::string>{"VoteRecorded.wav"}, c.announced);
        EXPECT_EQ(run.host.fatalErrors, c.fatalErrors);
        EXPECT_EQ(run.card.calls, c.cardCalls);
        EXPECT_EQ(run.host.cancelled, c.cancelledText);
        EXPECT_EQ(run.host.exitScreens, c.fatalErrors.empty() ? 1 : 0);
        EXPECT_EQ(e.doc.GetPublicCount(), c.stored);
        EXPECT_EQ(run.host.counter, c.stored);
        const auto ballots = StoredBallots(e.doc);
        if (c.stored) {
            ASSERT_EQ(ballots.size(), 1u);
            EXPECT_EQ(ballots[0].flags, c.challenged ? 3 : 0);
            EXPECT_EQ(ballots[0].voterSerial, c.challenged ? 4321 : 0);
            EXPECT_EQ(ballots[0].challengedVoterText, c.challenged ? "\"Doe\" \"Jane\"" : "");
            EXPECT_TRUE(ballots[0].writeIns.empty());
        }
    }
}

// ---- the marks against the screen ballot's layout ----------------------------

using Marks = std::set<std::pair<int, int>>;  // (IssueID, ConsiderationID)

// The bits the screen ballot writes for marks: per issue of the ballot in
// order, one per choice that is not a write-in, in ConsiderationID order.
std::vector<bool> ScreenBits(const electiongen::Election& e, const Marks& marks) {
    std::vector<bool> bits;
    for (const auto& issue : e.ballots.at(0).issues)
        for (const auto& contest : e.contests)
            if (contest.issueId == issue.issueId)
                for (const auto& choice : contest.choices)
                    if (choice.writeIn != 1)
                        bits.push_back(marks.count({contest.issueId, choice.considerationId}) > 0);
    return bits;
}

std::vector<bool> StoredBits(CBallotRecord ballot, std::size_t count) {
    std::vector<bool> bits;
    ballot.ResetCursors();
    for (std::size_t i = 0; i < count; ++i)
        bits.push_back(ballot.NextVoteBit());
    return bits;
}

struct ScriptedVote {
    const char* name;
    std::string keys;  // after the first race is presented
    Marks marks;       // what the screen ballot would hold
};

TEST(AudioVoteRecord, MarksGiveTheScreenBallotsBitsAndTotals) {
    const ScriptedVote votes[] = {
        // Green straight party: the Governor takes Green's candidate; the
        // recall opens the successor race (its second choice skipped, so key 2
        // is the third choice); the ticket's mate follows it.
        {"straight Green, recall, ticket", "29" "9" "1829" "19" "29" "29" "19" "79" "39",
         {{10, 2}, {11, 2}, {12, 1}, {12, 9}, {13, 1}, {14, 3}, {15, 2}, {16, 2}, {17, 1}, {18, 7}, {19, 3}}},
        // Blue matches two Governor candidates (Cy Orange has Blue as a second
        // party): the race is left to the voter, who picks Cy.
        {"straight Blue, the voter picks", "19" "39" "9" "9" "9" "9" "9" "9", {{10, 1}, {11, 3}}},
        // A recall given and then taken back in the review of all races: the
        // successor race closes again and loses its choice.
        {"recall taken back", "9" "9" "9" "19" "19" "9" "9" "9" "9" "0" "9" "9" "9" "0" "9" "9" "9" "9" "9",
         {}},
        {"nothing marked", "99999999", {}},
    };
    AudioElection e;
    ASSERT_TRUE(e.opened);
    e.doc.SetPollStatus(5);
    std::map<std::pair<int, int>, int> expectedTotals;
    std::vector<std::vector<bool>> expectedBits;
    for (const ScriptedVote& v : votes) {
        SCOPED_TRACE(v.name);
        AudioVoteRun run(e);
        run.Hear();
        for (char key : v.keys)
            run.Press(key);
        ASSERT_TRUE(run.vote.Ballot().IsAskingToCast());
        EXPECT_EQ(run.Press('9'), std::vector<std::string>{"VoteRecorded.wav"});
        EXPECT_TRUE(run.host.fatalErrors.empty());
        // Keys before the dialog has closed record nothing more.
        EXPECT_TRUE(run.Press('9').empty());
        expectedBits.push_back(ScreenBits(e.election, v.marks));
        for (const auto& mark : v.marks)
            ++expectedTotals[mark];
    }
    const auto ballots = StoredBallots(e.doc);
    ASSERT_EQ(ballots.size(), std::size(votes));
    for (std::size_t i = 0; i < ballots.size(); ++i) {
        SCOPED_TRACE(votes[i].name);
        const std::size_t count = expectedBits[i].size();
        EXPECT_EQ(count, 37u);
        EXPECT_EQ(StoredBits(ballots[i], count), expectedBits[i]);
        EXPECT_EQ(ballots[i].voteBits.size(), (count + 7) / 8 + (count % 8 == 0 ? 1 : 0));
    }

    // The totals the results file gives, choice by choice.
    CResultsAccumulator accumulator(*e.doc.GetDatabase(), e.doc.GetElectionHeader(), e.doc.GetElectionFolder(),
                                    [](const std::string&, int) { return IDOK; });
    ASSERT_TRUE(accumulator.Accumulate());
    std::map<std::pair<int, int>, int> totals;
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(e.doc.GetDatabase()->Handle(),
                                 "SELECT [IssueID], [ConsiderationID], SUM([Total Votes]) FROM [Total Votes] "
                                 "GROUP BY [IssueID], [ConsiderationID] HAVING SUM([Total Votes]) > 0",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW)
        totals[{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1)}] = sqlite3_column_int(statement, 2);
    sqlite3_finalize(statement);
    EXPECT_EQ(totals, expectedTotals);
}

}  // namespace
