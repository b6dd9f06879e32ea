// The open functions of the record sets on a small election: which rows each
// filter selects with -1 in each position, the summary queries over the
// whole election and over one precinct, and the order of the ballot queries.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ElectionDatabaseFixture.h"
#include "SmallElection.h"
#include "election/BallotBoundariesSet.h"
#include "election/BallotWithAffTextSet.h"
#include "election/ConsAffForBallotSet.h"
#include "election/ConsForBallotSet.h"
#include "election/ConsiderationElementsSet.h"
#include "election/ElementsForBallotSet.h"
#include "election/IssueSet.h"
#include "election/IssuesForBallotSet.h"
#include "election/Level2Set.h"
#include "election/Level3Set.h"
#include "election/SummaryBallotsCastSet.h"
#include "election/SummaryConsVotesSet.h"
#include "election/SummaryIssueVotesSet.h"
#include "election/WriteInSet.h"

namespace {

// Starts at the row the set stands on and leaves the set at its end, so a second pass over the
// same set needs MoveFirst before it, as the titles in the ballot query test do.
template <typename Set, typename Take>
auto Collect(Set& set, Take take) {
    // The element type is the return type of take. A lambda without a declared return type gives a
    // value, even where it returns a field; a take that returned a reference would not compile
    // here.
    std::vector<decltype(take(set))> rows;
    for (; !set.IsEOF(); set.MoveNext())
        rows.push_back(take(set));
    return rows;
}

using Ids = std::vector<int>;

// GoogleTest builds a new fixture object for each test, so SetUp fills m_election anew before a
// test body runs. The rows, sums and orders expected below all rest on InsertSmallElection; a
// change to its data has to be carried into them.
class RecordsetFiltersTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::InsertSmallElection(*m_election.db()); }
    CDaoDatabase* db() { return m_election.db(); }
    testsupport::ElectionDatabase m_election;
};

// Works on its own copy and keeps duplicates, so a comparison still tells how often a ballot was
// selected while the order of the rows does not matter.
Ids SortedIds(Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(RecordsetFiltersTest, BallotBoundariesByLevelsAndParty) {
    struct Case {
        int level1, level2, level3, party;
        Ids ballots;
    };
    // A ballot shows once for each boundary row that matches. Ballot 1 has two rows under level 1
    // value 10, hence {1, 1, 2}; adding level 2 value 101 leaves one of them, hence {1, 2}.
    const Case cases[] = {
        {-1, -1, -1, -1, {1, 1, 2, 3}},
        {10, -1, -1, -1, {1, 1, 2}},
        {10, 101, -1, -1, {1, 2}},
        {10, 101, 1001, -1, {}},     // these ballots have no level 3
        {10, -1, 1001, 5, {1, 1}},   // level 3 is ignored when level 2 is -1
        {-1, 101, -1, -1, {1, 1, 2, 3}},  // level 1 -1 leaves every level out
        {-1, -1, -1, 5, {1, 1, 3}},
        {20, 201, -1, 6, {}},
    };
    for (const Case& c : cases) {
        CBallotBoundariesSet set(db());
        set.OpenForBoundary(c.level1, c.level2, c.level3, c.party);
        EXPECT_EQ(SortedIds(Collect(set, [](auto& s) { return int(s.m_BallotID); })), c.ballots)
            << c.level1 << " " << c.level2 << " " << c.level3 << " " << c.party;
    }
    // With level 2 at -1 the level 3 value 7 appears neither in the filter text nor among the
    // bound values, so the two placeholders take 5 and 2 in that order. The text is compared
    // exactly, spaces included.
    CBallotBoundariesSet set(db());
    set.OpenForBoundary(5, -1, 7, 2);
    EXPECT_EQ(set.m_strFilter, "Level1ID = ?  AND  GPEntityId = ? ");
    EXPECT_EQ(set.m_filterValues, (std::vector<CDaoValue>{std::int64_t{5}, std::int64_t{2}}));

    // These are the same two rows that make ballot 1 appear twice in the cases above.
    CBallotBoundariesSet byBallot(db());
    byBallot.OpenForBallot(1);
    EXPECT_EQ(byBallot.GetRecordCount(), 2);
}

TEST_F(RecordsetFiltersTest, PartiesOfABoundaryComeInPartyOrderInTheLanguage) {
    struct Case {
        int ballot, level1, level2, level3, party, language;
        std::vector<std::string> names;
    };
    // A party name comes once for each boundary row, so the whole election in one language gives
    // four names, one for each of its four rows. With language -1 the two rows of party 5 under 10
    // come in both languages, which again makes four.
    const Case cases[] = {
        {-1, 10, 101, -1, -1, 1, {"Blue", "Red"}},
        {-1, 10, 101, -1, -1, 2, {"Azul", "Rojo"}},
        {-1, -1, -1, -1, -1, 2, {"Azul", "Rojo", "Rojo", "Rojo"}},
        {1, -1, -1, -1, -1, 1, {"Red", "Red"}},
        {-1, 10, -1, -1, 5, -1, {"Red", "Red", "Rojo", "Rojo"}},
        {3, 20, 201, -1, 6, 1, {}},
    };
    for (const Case& c : cases) {
        CBallotWithAffTextSet set(db());
        set.OpenFiltered(c.ballot, c.level1, c.level2, c.level3, c.party, c.language);
        auto names = Collect(set, [](auto& s) { return s.m_Description; });
        // Names of two languages are mixed here and their order is not part of the check. In the
        // other cases the order of the set itself is compared.
        if (c.language == -1)
            std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.ballot << " " << c.level1 << " " << c.party << " " << c.language;
    }
    // Five arguments of -1 must add no term at all, so the language is the whole filter, whether
    // or not rows exist for language 3.
    CBallotWithAffTextSet set(db());
    set.OpenFiltered(-1, -1, -1, -1, -1, 3);
    EXPECT_EQ(set.m_strFilter, " LanguageID = ? ");
}

TEST_F(RecordsetFiltersTest, WriteInsIssuesAndBoundariesByLevel) {
    struct WriteInCase {
        int issue, level1, level2, level3;
        long rows;
    };
    // The three write-ins of issue 100 split into two under 10/101 and one under 10/102. Level 3
    // does count once levels 1 and 2 are given: 9 under 10/101 finds nothing.
    for (const WriteInCase& c : {WriteInCase{100, -1, -1, -1, 3}, WriteInCase{100, 10, 102, -1, 1},
                                 WriteInCase{-1, 10, 101, -1, 2}, WriteInCase{-1, -1, -1, -1, 3},
                                 WriteInCase{300, 10, -1, -1, 0}, WriteInCase{-1, 10, 101, 9, 0}}) {
        CWriteInSet set(db());
        set.OpenForBoundary(c.issue, c.level1, c.level2, c.level3);
        EXPECT_EQ(set.GetRecordCount(), c.rows) << c.issue << " " << c.level1 << " " << c.level2 << " " << c.level3;
    }

    struct IssueCase {
        int level1, level2, level3;
        Ids issues;
    };
    // With level 1 at -1 the values 101 and 5 are ignored and all three issues come back. With
    // 10/101 in place, level 3 value 1001 is applied and leaves none.
    for (const IssueCase& c : {IssueCase{-1, 101, 5, {100, 200, 300}}, IssueCase{10, -1, -1, {100, 200, 300}},
                               IssueCase{10, 102, -1, {100, 300}}, IssueCase{20, -1, -1, {300}},
                               IssueCase{10, 101, -1, {100, 200, 300}}, IssueCase{10, 101, 1001, {}}}) {
        CIssueSet set(db());
        set.OpenForBoundary(c.level1, c.level2, c.level3);
        EXPECT_EQ(SortedIds(Collect(set, [](auto& s) { return int(s.m_IssueID); })), c.issues)
            << c.level1 << " " << c.level2 << " " << c.level3;
    }

    struct LevelCase {
        int level1, level2, level3;
        long level2Rows, level3Rows;
    };
    // The level 2 set takes just the first two values, so the same case can give different counts:
    // 10/101 is one level 2 row with two level 3 rows below it, while 20/201 has no level 3 rows.
    for (const LevelCase& c : {LevelCase{-1, -1, -1, 3, 3}, LevelCase{10, -1, -1, 2, 3}, LevelCase{10, 101, -1, 1, 2},
                               LevelCase{10, 101, 1002, 1, 1}, LevelCase{-1, 102, 1003, 3, 3},
                               LevelCase{20, 201, -1, 1, 0}}) {
        CLevel2Set level2(db());
        level2.OpenForLevel(c.level1, c.level2);
        EXPECT_EQ(level2.GetRecordCount(), c.level2Rows) << c.level1 << " " << c.level2;
        CLevel3Set level3(db());
        level3.OpenForLevel(c.level1, c.level2, c.level3);
        EXPECT_EQ(level3.GetRecordCount(), c.level3Rows) << c.level1 << " " << c.level2 << " " << c.level3;
    }

    // Here the second key works without the first: consideration 2 with issue -1 selects four
    // rows. The vote summary in the next test treats the same combination differently and drops
    // the consideration.
    for (auto [issue, consideration, rows] : {std::tuple{100, -1, 3L}, std::tuple{100, 2, 1L},
                                              std::tuple{-1, 2, 4L}, std::tuple{300, 9, 0L}}) {
        CConsiderationElementsSet set(db());
        set.OpenForConsideration(issue, consideration);
        EXPECT_EQ(set.GetRecordCount(), rows) << issue << " " << consideration;
    }
}

TEST_F(RecordsetFiltersTest, SummariesOverTheWholeElectionAndOverOnePrecinct) {
    using BallotTotals = std::vector<std::pair<int, int>>;
    auto ballots = [&](int ballot, int l1, int l2, int l3) {
        CSummaryBallotsCastSet set(db());
        set.OpenForBallot(ballot, l1, l2, l3);
        return Collect(set, [](auto& s) { return std::pair<int, int>(s.m_BallotID, s.m_SumOfBallotsCast); });
    };
    // The rows are compared unsorted, so the set has to deliver them by ballot ID. Ballot 1 has 7
    // cast in all; 3 of them belong to 10/102 and the other 4 to the rest of level 1 value 10.
    EXPECT_EQ(ballots(-1, -1, -1, -1), (BallotTotals{{1, 7}, {2, 2}, {3, 5}}));
    EXPECT_EQ(ballots(-1, 10, 102, -1), (BallotTotals{{1, 3}}));
    EXPECT_EQ(ballots(-1, 10, -1, -1), (BallotTotals{{1, 7}, {2, 2}}));
    EXPECT_EQ(ballots(2, -1, -1, -1), (BallotTotals{{2, 2}}));

    using ChoiceTotals = std::vector<std::tuple<int, int, int>>;
    auto choices = [&](int issue, int consideration, int l1, int l2, int l3) {
        CSummaryConsVotesSet set(db());
        set.OpenForConsideration(issue, consideration, l1, l2, l3);
        return Collect(set, [](auto& s) {
            return std::tuple<int, int, int>(s.m_IssueID, s.m_ConsiderationID, s.m_SumOfTotal_Votes);
        });
    };
    // A choice can stand in the result with a sum of 0, as choice 3 of issue 100 does here, yet
    // have no row at all over 10/101. A caller cannot count on the same rows for different levels.
    EXPECT_EQ(choices(-1, -1, -1, -1, -1),
              (ChoiceTotals{{100, 1, 3}, {100, 2, 1}, {100, 3, 0}, {300, 1, 3}, {300, 2, 4}}));
    EXPECT_EQ(choices(100, -1, 10, 101, -1), (ChoiceTotals{{100, 1, 2}, {100, 2, 1}}));
    EXPECT_EQ(choices(100, 1, -1, -1, -1), (ChoiceTotals{{100, 1, 3}}));
    EXPECT_EQ(choices(-1, 1, -1, -1, -1).size(), 5u);  // a choice without its issue is not filtered

    using IssueTotals = std::vector<std::tuple<int, int, int, int, int>>;
    // Joining the write-ins straight to the vote rows could repeat a vote row once per write-in:
    // issue 100 with three write-ins would then show 9 undervotes where 3 is right.
    auto issues = [&](int issue, int l1, int l2, int l3) {
        CSummaryIssueVotesSet set(db());
        set.OpenForIssue(issue, l1, l2, l3);
        return Collect(set, [](auto& s) {
            return std::tuple<int, int, int, int, int>(s.m_IssueID, s.m_SumOfTotal_Undervotes,
                                                       s.m_SumOfTotal_Overvotes, s.m_SumOfTotal_Blankvotes,
                                                       s.m_CountOfWriteInText);
        });
    };
    // Write-ins are counted, not multiplied into the vote sums.
    EXPECT_EQ(issues(-1, -1, -1, -1), (IssueTotals{{100, 3, 1, 2, 3}, {300, 5, 0, 0, 0}}));
    // The one write-in counted here is the same one that the write-in set finds for issue 100
    // under 10/102.
    EXPECT_EQ(issues(-1, 10, 102, -1), (IssueTotals{{100, 2, 1, 0, 1}}));
    EXPECT_EQ(issues(300, -1, -1, -1), (IssueTotals{{300, 5, 0, 0, 0}}));
}

TEST_F(RecordsetFiltersTest, BallotQueriesComeInBallotOrderWithChoicesByConsiderationId) {
    using Key = std::pair<int, int>;
    struct Case {
        int ballot, language;
        Ids issues;
        std::vector<Key> choices;
        std::vector<std::string> titles;
        std::vector<Key> parties;
        std::vector<Key> elements;
    };
    // Issues follow their place on the ballot, not their ID: 300 before 100 on ballot 1, 200
    // before 100 on ballot 2. Within an issue the choices go up by ID.
    const Case cases[] = {
        {1, 1, {300, 100},
         {{300, 1}, {300, 2}, {100, 1}, {100, 2}, {100, 3}},
         {"Fox", "Gray", "Abel", "Bess", "Cole"},
         {{100, 1}, {100, 3}},
         {{300, 1}, {300, 2}, {100, 1}, {100, 3}}},
        // A choice without a text in the language keeps its place.
        {1, 2, {300, 100},
         {{300, 1}, {300, 2}, {100, 1}, {100, 2}, {100, 3}},
         {"Fox", "Gray", "Abel", "", "Cole"},
         {{100, 1}, {100, 3}},
         {}},
        {2, 1, {200, 100}, {{200, 1}, {100, 1}, {100, 2}, {100, 3}}, {"Yes", "Abel", "Bess", "Cole"},
         {{100, 1}, {100, 3}}, {{100, 1}, {100, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ballot " << c.ballot << " language " << c.language);
        CIssuesForBallotSet issues(db());
        issues.OpenForBallot(c.ballot, c.language);
        EXPECT_EQ(Collect(issues, [](auto& s) { return int(s.m_IssueID); }), c.issues);

        CConsForBallotSet choices(db());
        choices.OpenForBallot(c.ballot, c.language);
        EXPECT_EQ(Collect(choices, [](auto& s) { return Key(s.m_IssueID, s.m_ConsiderationID); }), c.choices);
        // Collect has left the set at its end. Going back reads the titles from the same rows, so
        // they line up with the keys by position: in language 2 the fourth title, the empty one,
        // belongs to choice 2 of issue 100.
        choices.MoveFirst();
        EXPECT_EQ(Collect(choices, [](auto& s) { return s.m_Title; }), c.titles);

        // Choices without a party have no row here, so this list is shorter than the list of
        // choices: on ballot 1 just choices 1 and 3 of issue 100 appear. The language does not
        // change the keys.
        CConsAffForBallotSet parties(db());
        parties.OpenForBallot(c.ballot, c.language);
        EXPECT_EQ(Collect(parties, [](auto& s) { return Key(s.m_IssueID, s.m_ConsiderationID); }), c.parties);

        // Unlike the choices, elements do not keep a place when the language has none: ballot 1
        // gives four rows in language 1 and an empty set in language 2.
        CElementsForBallotSet elements(db());
        elements.OpenForBallot(c.ballot, c.language);
        EXPECT_EQ(Collect(elements, [](auto& s) { return Key(s.m_IssueID, s.m_ConsiderationID); }), c.elements);
    }
}

}  // namespace
