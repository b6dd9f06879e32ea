/*
 * Turns small hand-made ballots into detail text, challenged-voter rows, sort results and
 * generated test ballots, and compares them with values written out by hand. SmallBallots holds
 * the two maps that BallotDetailText looks ballots and races up in, and its Ballot() makes records
 * to go with them. Marks carry no race of their own: they are read in the order of the ballot's
 * issue list, so a test gives its bits for Governor first and Mayor second.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "election/util/APPException.h"
#include "reporting/BallotDetail.h"
#include "reporting/TestBallots.h"

namespace {

// Eight quoted fields in a fixed order: last, first and middle name, birth year, street, city,
// state, zip code. The expected texts depend on that order, as in "Doe, Jane Q".
const std::string kVoter = "\"Doe\" \"Jane\" \"Q\" \"1970\" \"1 Main St\" \"Town\" \"ST\" \"12345\"";

// Ballot 1 lists Governor (Fox, Gray) before Mayor (Abel, Bess, Cole).
struct SmallBallots {
    SmallBallots() {
        issueInfo.InitHashTable(17);
        ballotIssues.InitHashTable(17);
        AddIssue(100, "Mayor", {{1, "Abel"}, {2, "Bess"}, {3, "Cole"}});
        AddIssue(300, "Governor", {{1, "Fox"}, {2, "Gray"}});
        CBallotIssues& ballot = ballotIssues[CId(1)];
        ballot.BallotID = 1;
        // The order of these Add calls sets the order in which races print and take their bits. It
        // differs on purpose from the order of the ids and of the AddIssue calls, so a lookup in
        // either of those orders would show.
        ballot.Issues.Add({300, 0});
        ballot.Issues.Add({100, 0});
    }
    void AddIssue(int id, const std::string& name, std::vector<std::pair<int, std::string>> choices) {
        CIssueInfo& info = issueInfo[CId(id)];
        info.IssueID = id;
        info.Description = name;
        info.MaxSelections = 1;
        for (const auto& [choice, text] : choices)
            info.Candidates.Add({choice, 0, text});
    }
    // Nonzero flags bring the serial 4321 and the voter text along, so a ballot with flags 2 has a
    // voter too.
    CBallotRecord Ballot(int flags, std::vector<int> bits) const {
        CBallotRecord ballot;
        ballot.Init(1, 10, 101, -1, 0, flags, flags ? 4321 : 0, flags ? kVoter : "");
        for (int bit : bits)
            ballot.AppendVoteBit(bit != 0);
        return ballot;
    }
    CIssueInfoMap issueInfo;
    CBallotIssuesMap ballotIssues;
};

}  // namespace

TEST(BallotDetail, TextShowsVoterRacesMarksAndWriteIns) {
    SmallBallots s;
    // Bits 0, 1 go to Fox and Gray, then 1, 0, 0 to Abel, Bess and Cole, which leaves Gray and
    // Abel marked.
    CBallotRecord ballot = s.Ballot(3, {0, 1, 1, 0, 0});
    // The second argument is the race's index in the issue list. The printed number counts
    // write-ins over the whole ballot in the order added: Yan, added third, is 3 under Governor,
    // though Zed and Jr print later as 1 and 2 under Mayor. Index 7 matches no race, so Lost gets
    // a closing block instead of being dropped.
    ballot.AddWriteIn("Zed", 1, 3, 0);
    ballot.AddWriteIn("Jr", 1, 3, 1);
    ballot.AddWriteIn("Yan", 0, 2, 0);
    ballot.AddWriteIn("Lost", 7, 0, 0);
    const std::string expected =
        "** CHALLENGED VOTER **\r\nSN:\t4321\r\nName:\tDoe, Jane Q\r\nBirthYear:\t1970\r\nAddress:\t1 Main St\r\n"
        "City:\tTown\r\nState:\tST\r\nZipCode:\t12345\r\n"
        "Ballot 1\r\n"
        "Race: 300 Governor\r\n1 [   ] - Fox\r\n2 [X] - Gray\r\nWrite-Ins\r\n3 - Yan\r\n"
        "Race: 100 Mayor\r\n1 [X] - Abel\r\n2 [   ] - Bess\r\n3 [   ] - Cole\r\nWrite-Ins\r\n1 - Zed\r\n2 - Jr\r\n"
        "Write-Ins\r\n4 - Lost\r\n";
    EXPECT_EQ(BallotDetailText(ballot, s.ballotIssues, s.issueInfo), expected);
    CByteArray payload;
    ballot.Encode(payload);
    testsupport::SaveFuzzSeed("ballot_detail", "challenged-with-write-ins", std::string(payload.begin(), payload.end()));
    // Shown again, it reads from the start again.
    EXPECT_EQ(BallotDetailText(ballot, s.ballotIssues, s.issueInfo), expected);
}

TEST(BallotDetail, ChallengedBlockOnlyWhileTheBallotIsKeptOut) {
    SmallBallots s;
    const std::string races =
        "Ballot 1\r\nRace: 300 Governor\r\n1 [X] - Fox\r\n2 [   ] - Gray\r\n"
        "Race: 100 Mayor\r\n1 [   ] - Abel\r\n2 [   ] - Bess\r\n3 [X] - Cole\r\n";
    // Flags 2 still carries the voter text, so the missing block shows that the flags decide, not
    // the presence of a voter.
    for (int flags : {0, 2}) {
        CBallotRecord ballot = s.Ballot(flags, {1, 0, 0, 0, 1});
        EXPECT_EQ(BallotDetailText(ballot, s.ballotIssues, s.issueInfo), races) << flags;
    }
    // A ballot id that the map lacks is no error: the heading prints and the mark is left unread.
    CBallotRecord unknown = s.Ballot(0, {1});
    unknown.BallotID = 9;
    EXPECT_EQ(BallotDetailText(unknown, s.ballotIssues, s.issueInfo), "Ballot 9\r\n");
}

TEST(BallotDetail, DamagedBallotsRaiseTheInternalError) {
    SmallBallots s;
    CBallotRecord shortBits = s.Ballot(0, {});
    shortBits.voteBits.clear();
    EXPECT_THROW(BallotDetailText(shortBits, s.ballotIssues, s.issueInfo), CAPPException);
    // All five bits are present, so the voter text, cut to two of its eight fields, is the one
    // cause of both exceptions.
    CBallotRecord shortVoter = s.Ballot(3, {0, 0, 0, 0, 0});
    shortVoter.challengedVoterText = "\"Doe\" \"Jane\"";
    EXPECT_THROW(BallotDetailText(shortVoter, s.ballotIssues, s.issueInfo), CAPPException);
    EXPECT_THROW(ChallengedRowTexts(shortVoter), CAPPException);
}

TEST(BallotDetail, ChallengedRowTexts) {
    SmallBallots s;
    const CChallengedRow row = ChallengedRowTexts(s.Ballot(3, {}));
    EXPECT_EQ(row.name, "Doe, Jane Q");
    EXPECT_EQ(row.birthYear, "1970");
    EXPECT_EQ(row.street, "1 Main St");
    EXPECT_EQ(row.cityLine, "Town, ST, 12345");
    EXPECT_STREQ(CountedText(3), "No");
    EXPECT_STREQ(CountedText(2), "Yes");
    EXPECT_STREQ(CountedText(0), "Yes");
}

TEST(BallotDetail, RowOrderComparesWithoutOverflow) {
    const CBallotRowKey low{5, 0, 5, "north", "P1", 0};
    // 0x90000000 as a signed 32-bit number is -1879048192, so it sorts below 5. Subtracting it
    // from 0x7FFFFFFF would give 4026531839, beyond the int range, which is why keys have to be
    // compared and not subtracted.
    const CBallotRowKey high{static_cast<std::int32_t>(0x90000000u), static_cast<std::int32_t>(0x90000000u),
                             static_cast<std::int32_t>(0x90000000u), "North", "p2", 1};
    const CBallotRowKey top{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, "South", "P3", 2};
    struct Case {
        const CBallotRowKey& a;
        const CBallotRowKey& b;
        int column, direction, sign;
    };
    // Names compare without case, so "north" equals "North" in column 3. Column 5 ignores the
    // direction, and column 6, which no key field stands for, gives 0.
    const Case cases[] = {
        {low, high, 0, 1, 1},  {low, high, 0, -1, -1}, {high, top, 0, 1, -1}, {top, high, 2, 1, 1},
        {high, low, 1, 1, -1}, {high, low, 2, -1, 1},  {low, high, 3, 1, 0},  {low, high, 4, 1, -1},
        {low, top, 3, -1, 1},  {high, low, 5, 1, 1},   {high, low, 5, -1, 1}, {low, high, 6, 1, 0},
    };
    for (const Case& c : cases) {
        const int result = CompareBallotRows(c.a, c.b, c.column, c.direction);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.column << " " << c.direction;
    }
}

// Ballots for two issues of 3 and 2 choices: the choice at position j of
// each issue is marked on j + 1 ballots, then one ballot has no mark.
TEST(TestBallots, EachChoiceGetsItsPositionPlusOneVotes) {
    SmallBallots s;
    CBallotIssues issues;
    ASSERT_TRUE(s.ballotIssues.Lookup(CId(1), issues));
    std::vector<CBallotRecord> ballots = MakeTestBallots(1, 10, 101, 1001, issues, s.issueInfo);
    // One ballot marks the same position in both issues, so the longer issue sets the count: 1 + 2
    // + 3 marked ballots and a blank one make 7. From the fourth ballot on Governor has no third
    // choice and stays unmarked.
    const std::vector<std::vector<int>> expected = {
        {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 1},
        {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0},
    };
    ASSERT_EQ(ballots.size(), expected.size());
    for (std::size_t i = 0; i < ballots.size(); ++i) {
        CBallotRecord& b = ballots[i];
        EXPECT_EQ(std::make_tuple(b.BallotID, b.Level1ID, b.Level2ID, b.Level3ID, b.flags, b.reserved),
                  std::make_tuple(1, 10, 101, 1001, 0, 0));
        std::vector<int> bits;
        b.ResetCursors();
        for (int k = 0; k < 5; ++k)
            bits.push_back(b.NextVoteBit());
        EXPECT_EQ(bits, expected[i]) << i;
    }
}
