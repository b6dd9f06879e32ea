/*
 * Drives a ballot's selection logic and checks the state of its choices afterwards: 0 is open, 1
 * marked, 2 blocked. The fixture builds one group. Each test adds issues whose type flags pick the
 * rule under test, and then either calls the issue directly or sends touches through the ballot.
 * Touches need LayOut after the last issue is added, because they are aimed at the rectangles the
 * layout assigns. Rotation tests read display order without any layout, and the last two tests
 * replace hand-picked cases with seeded random ones.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <random>
#include <algorithm>
#include <vector>

#include "BallotTestSupport.h"
#include "ballot/Ballot.h"
#include "ballot/style/StyleSheet.h"
#include "style/SampleStyleSheet.h"

namespace {

// A ballot of one group built from the sample sheet; issues are added with
// their considerations' parties, then laid out on page 0 so touches land.
class SelectionRulesTest : public ::testing::Test {
protected:
    // The sheet is filled before the ballot receives a pointer to its style, and the layout engine
    // is set before any test attaches the window. The window's client area matches the ballot's
    // 1000 by 4000 rectangle.
    SelectionRulesTest() {
        BuildSampleStyleSheet(sheet);
        ballot = std::make_unique<CBallot>(nullptr, &sheet.m_ballotStyle, RECT{0, 0, 1000, 4000}, "", "");
        ballot->SetLayoutEngine(&layout);
        window.client = QRect(0, 0, 1000, 4000);
        group = ballot->AddIssueGroup("", "", "");
    }

    // One consideration per entry of parties (a negative entry: none).
    int AddIssue(std::uint32_t voteType, std::uint32_t maximum, const std::vector<int>& parties) {
        // The first issue added gets index 0, and the tests rely on indexes following the order of
        // these calls. The final 0 is the rotation offset, so issues made here are not rotated.
        const int issue = ballot->AddIssue(group, "Issue", "", "", "", voteType, maximum, 0);
        for (std::size_t i = 0; i < parties.size(); ++i) {
            const int c = ballot->AddConsideration(group, issue, false, static_cast<int>(i), "", "", "");
            ballot->AddConsiderationElement(group, issue, c, "Choice", "");
            // Party 0 is a real affiliation, so the test is for negative entries and not for zero.
            if (parties[i] >= 0) ballot->AddAffiliation(group, issue, c, static_cast<std::uint32_t>(parties[i]));
        }
        return issue;
    }

    // Call this once the issues and considerations are in place and before the first Touch.
    void LayOut() { ballot->AttachWindow(&window); }

    // The pointer from GetIssue is dereferenced, so i must be the index of an issue already added.
    CIssue& Issue(int i) { return *ballot->GetIssue(group, i); }
    // States come back in the order the considerations were added, not in rotated display order.
    std::vector<int> StatesOf(int issue) {
        std::vector<int> states;
        for (const auto& c : Issue(issue).considerations) states.push_back(c->GetState());
        return states;
    }
    // Touches the middle of a consideration through the ballot, as the
    // ballot view does.
    void Touch(int issue, int consideration) {
        // Aiming at the midpoint keeps the touch off shared edges: a rectangle from 100 to 200 is
        // touched at 150. The touch goes to whatever the ballot finds there, so the outcome also
        // covers its hit testing.
        const RECT r = Issue(issue).GetConsideration(consideration)->rect;
        ballot->OnLButtonDown(&window, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    // Members are destroyed in reverse order, so the ballot goes first, while the sheet, layout
    // and window it was given pointers to still exist. Keep it declared after them.
    CStyleSheet sheet;
    StackedLayout layout;
    RecordingWindow window;
    std::unique_ptr<CBallot> ballot;
    int group = -1;
};

using States = std::vector<int>;

TEST_F(SelectionRulesTest, VoteForTwoBlocksWhenFullAndReopensOnUnmark) {
    AddIssue(0, 2, {-1, -1, -1, -1});
    struct Step {
        int consideration;
        std::int64_t result;
        States after;
    };
    // The steps build on each other, so their order matters. Result -1 covers an ordinary mark, a
    // refused one and a missing consideration alike, which is why each step also compares the
    // states. Reaching the maximum gives -3 and unmarking gives -2.
    const Step steps[] = {
        {0, -1, {1, 0, 0, 0}},  // below the maximum: nothing else changes
        {1, -3, {1, 1, 2, 2}},  // the maximum blocks every other choice
        {2, -1, {1, 1, 2, 2}},  // a blocked choice cannot be marked
        {0, -2, {0, 1, 0, 0}},  // unmarking reopens the blocked ones
        {-1, -1, {0, 1, 0, 0}}, // no consideration: nothing happens
    };
    for (const Step& s : steps) {
        // The last argument -1 flips the current state; other tests pass 0, 1 or 2 there to set
        // one outright. The null window means there is nothing to invalidate.
        EXPECT_EQ(Issue(0).ToggleConsideration(nullptr, 0, s.consideration, -1), s.result) << s.consideration;
        EXPECT_EQ(StatesOf(0), s.after) << s.consideration;
    }
}

TEST_F(SelectionRulesTest, LockAtMaximumKeepsTheFirstMark) {
    AddIssue(CIssue::kLockAtMaximum, 1, {-1, -1, -1});
    EXPECT_EQ(Issue(0).ToggleConsideration(nullptr, 0, 1, -1), -3);
    // Once locked, the issue answers -4 to everything, including another toggle of the marked
    // choice 1, so the mark cannot be taken back.
    for (int c : {0, 1, 2}) EXPECT_EQ(Issue(0).ToggleConsideration(nullptr, 0, c, -1), -4);
    EXPECT_EQ(StatesOf(0), (States{2, 1, 2}));
}

TEST_F(SelectionRulesTest, TouchesInvalidateOnlyOnTheShownPage) {
    AddIssue(0, 1, {-1, -1});
    LayOut();
    // Drops whatever attaching and laying out recorded, so the count below belongs to the touch
    // alone.
    window.invalidated.clear();
    Touch(0, 0);
    ASSERT_EQ(window.invalidated.size(), 2u);  // the touched one and the one it blocked
    EXPECT_EQ(window.invalidated[0].first, Issue(0).GetConsideration(0)->rect.ToQRect());
    EXPECT_FALSE(window.invalidated[0].second);
    window.invalidated.clear();
    // Choice 0 is marked by now, so setting it to 0 is a real change. It lies on page 0 while page
    // 3 is passed as the shown one, so nothing may be invalidated.
    Issue(0).ToggleConsideration(&window, 3, 0, 0);
    EXPECT_TRUE(window.invalidated.empty());
}

TEST_F(SelectionRulesTest, PartySelectorMarksFollowersBlocksAndLocksPartyLockedIssues) {
    // Choice 0 stands for party 7 and choice 1 for party 9; the numbers in the following issues
    // are matched against the chosen one.
    AddIssue(CIssue::kPartySelector, 1, {7, 9});
    AddIssue(CIssue::kPartyFollowing | CIssue::kPartyLock, 1, {9, 7, 11});
    AddIssue(CIssue::kPartyFollowing, 3, {7, 9, 7});  // not party-locked
    AddIssue(CIssue::kPartyFollowing, 1, {7, 7, 7});  // maximum below the party's candidates
    AddIssue(CIssue::kPartyFollowing | CIssue::kPartyLock, 1, {7, 9, 7});  // the same, party-locked
    AddIssue(CIssue::kPartyFollowing | CIssue::kPartyLock, 2, {7, 9, 7});  // exactly at the maximum
    LayOut();

    Touch(0, 0);
    EXPECT_EQ(StatesOf(0), (States{1, 2}));
    EXPECT_EQ(StatesOf(1), (States{2, 1, 2}));
    EXPECT_TRUE(Issue(1).locked);
    // Two candidates of party 7 are marked under a maximum of 3, so the party 9 candidate stays
    // open. With party lock, as in issues 1 and 5, the others are blocked.
    EXPECT_EQ(StatesOf(2), (States{1, 0, 1}));
    EXPECT_FALSE(Issue(2).locked);
    // More of the party's candidates than may be chosen: the issue is left
    // cleared and open to the voter, never overvoted, even when party-locked.
    EXPECT_EQ(StatesOf(3), (States{0, 0, 0}));
    EXPECT_FALSE(Issue(3).locked);
    EXPECT_EQ(StatesOf(4), (States{0, 0, 0}));
    EXPECT_FALSE(Issue(4).locked);
    EXPECT_EQ(StatesOf(5), (States{1, 2, 1}));
    EXPECT_TRUE(Issue(5).locked);
    // The selector itself must stay unlocked, or the second touch below could not take the choice
    // back.
    EXPECT_FALSE(Issue(0).locked);

    // Choosing the other party is refused by the full selector; unmarking
    // clears every selector and follower and lifts their locks.
    Touch(0, 0);
    // The parentheses build a vector of as many zeros as the issue has considerations; braces
    // would mean a list of two values.
    for (int i : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(StatesOf(i), States(static_cast<std::size_t>(Issue(i).GetConsiderationCount()), 0)) << i;
    EXPECT_FALSE(Issue(1).locked);
    // With the lock lifted, the voter can pick party 11, which the selector never offered. The
    // maximum of 1 then blocks the other two.
    Touch(1, 2);
    EXPECT_EQ(StatesOf(1), (States{2, 2, 1}));
}

TEST_F(SelectionRulesTest, PartySelectorWithoutAffiliationPassesPartyZero) {
    AddIssue(CIssue::kPartySelector, 1, {-1});
    AddIssue(CIssue::kPartyFollowing | CIssue::kPartyLock, 2, {0, 5, 6});
    LayOut();
    Touch(0, 0);
    // A selector choice without a party acts as party 0 and marks the matching candidate. One mark
    // is below the maximum of 2, yet the rest are blocked because the issue is party-locked.
    EXPECT_EQ(StatesOf(1), (States{1, 2, 2}));
    EXPECT_TRUE(Issue(1).locked);
}

TEST_F(SelectionRulesTest, ControllingIssueOpensAndBlocksControlledIssues) {
    AddIssue(CIssue::kControlling, 1, {-1, -1});
    AddIssue(CIssue::kControlled, 1, {-1, -1});
    AddIssue(CIssue::kControlled, 2, {-1, -1, -1});
    LayOut();
    EXPECT_EQ(StatesOf(1), (States{2, 2}));  // controlled issues start blocked

    // Marking the controlling choice turns the controlled issues from blocked to open without
    // marking anything in them.
    Touch(0, 0);
    EXPECT_EQ(StatesOf(1), (States{0, 0}));
    EXPECT_EQ(StatesOf(2), (States{0, 0, 0}));

    Touch(2, 1);
    Touch(0, 1);  // blocked in the controlling issue: the controlled keep their marks
    EXPECT_EQ(StatesOf(2), (States{0, 1, 0}));

    // Unmarking the controlling choice blocks the controlled issues again and discards the mark
    // made in issue 2.
    Touch(0, 0);
    EXPECT_EQ(StatesOf(0), (States{0, 0}));
    EXPECT_EQ(StatesOf(1), (States{2, 2}));
    EXPECT_EQ(StatesOf(2), (States{2, 2, 2}));
}

TEST_F(SelectionRulesTest, ResetClearsMarksAndKeepsLocks) {
    AddIssue(CIssue::kLockAtMaximum, 1, {-1, -1});
    LayOut();
    Touch(0, 1);
    ASSERT_TRUE(Issue(0).locked);
    // Reset clears the blocked choice as well as the marked one and detaches the window, but the
    // lock set by reaching the maximum survives.
    ballot->Reset();
    EXPECT_EQ(StatesOf(0), (States{0, 0}));
    EXPECT_TRUE(Issue(0).locked);
    EXPECT_EQ(ballot->window, nullptr);
    EXPECT_EQ(ballot->GetCurrentPage(), 0);
}

TEST_F(SelectionRulesTest, HiddenCopiesTakeMirroredMarksAndAreNeverTouched) {
    AddIssue(CIssue::kMirrorSource, 2, {-1, -1, -1});
    const int copy = AddIssue(CIssue::kHiddenCopy, 2, {-1, -1});
    const int writeIn = ballot->AddConsideration(group, 0, true, 3, "", "", "");
    ballot->AddConsiderationElement(group, 0, writeIn, "", "");
    // Both write-ins have position 3, but their indexes differ: 3 in the source, 2 in the copy,
    // which has one ordinary choice fewer.
    const int copyWriteIn = ballot->AddConsideration(group, copy, true, 3, "", "", "");
    ballot->AddConsiderationElement(group, copy, copyWriteIn, "", "");
    LayOut();

    // Even a hidden copy whose considerations lie under the touch is not touched.
    Issue(copy).GetConsideration(0)->SetRect(0, 0, 1000, 4000);
    Touch(0, 1);
    EXPECT_EQ(StatesOf(copy), (States{0, 0, 0}));

    // Marks the write-in at source index 3. The copy has no index 3, so this mark must not appear
    // in it, not even on the copy's own write-in at index 2.
    Issue(0).ToggleConsideration(nullptr, -1, writeIn, 1);
    Issue(0).GetConsideration(writeIn)->SetWriteInValue(0, "A. Voter");
    EXPECT_EQ(ballot->GetGroup(group)->MirrorSelections(nullptr, -1, 0), 0);
    // Position by position, as far as both have considerations.
    EXPECT_EQ(StatesOf(copy), (States{0, 1, 0}));
    // The group has no issue 9, which gives -1 where a successful mirroring gives 0.
    EXPECT_EQ(ballot->GetGroup(group)->MirrorSelections(nullptr, -1, 9), -1);

    // A hidden copy's own results: -2 when it ends unmarked, else -3.
    CIssue& hidden = Issue(copy);
    EXPECT_EQ(hidden.ToggleConsideration(nullptr, -1, 0, 1), -3);
    EXPECT_EQ(hidden.ToggleConsideration(nullptr, -1, 0, 0), -2);
    EXPECT_EQ(hidden.ToggleConsideration(nullptr, -1, 0, 2), -3);
}

TEST_F(SelectionRulesTest, MirroringCopiesWriteInNames) {
    AddIssue(CIssue::kMirrorSource, 1, {});
    AddIssue(CIssue::kHiddenCopy, 1, {});
    for (int issue : {0, 1}) {
        const int c = ballot->AddConsideration(group, issue, true, 0, "", "", "");
        ballot->AddConsiderationElement(group, issue, c, "", "");
        // The second element gives the write-in a second name, read and written as value 1.
        ballot->AddConsiderationElement(group, issue, c, "", "");
    }
    CConsideration& source = *Issue(0).GetConsideration(0);
    source.SetState(1);
    source.SetWriteInValue(0, "First");
    source.SetWriteInValue(1, "Second");
    ballot->GetGroup(group)->MirrorSelections(nullptr, -1, 0);
    // This is a reference into the ballot, so the checks after the second mirroring see the
    // updated copy.
    const CConsideration& copy = *Issue(1).GetConsideration(0);
    EXPECT_EQ(copy.GetState(), 1);
    EXPECT_EQ(copy.GetWriteInValue(0), "First");
    EXPECT_EQ(copy.GetWriteInValue(1), "Second");

    source.SetState(0);  // unmarking a write-in forgets its names
    ballot->GetGroup(group)->MirrorSelections(nullptr, -1, 0);
    EXPECT_EQ(copy.GetState(), 0);
    EXPECT_EQ(copy.GetWriteInValue(0), "");
}

TEST_F(SelectionRulesTest, RotationTable) {
    struct Case {
        const char* name;
        std::vector<int> positions;
        int writeIns;  // added after, at the next positions
        std::int32_t rotation;
        std::uint32_t modulus;
        std::vector<int> shown;  // the index at each display position
    };
    // The offset is reduced by the modulus to a start position: -1 over 5 starts at 4, and 7 over
    // 3 starts at 1. With positions 0, 2, 3 and offset 1, nothing sits at 1, so the order begins
    // at position 2, index 1, and runs 1, 2, 0.
    const Case cases[] = {
        {"offset -1 shows the last first", {0, 1, 2, 3, 4}, 0, -1, 5, {4, 0, 1, 2, 3}},
        {"offset 2", {0, 1, 2, 3, 4}, 0, 2, 5, {2, 3, 4, 0, 1}},
        {"offset beyond the modulus wraps", {0, 1, 2}, 0, 7, 3, {1, 2, 0}},
        {"write-ins keep their places", {0, 1, 2}, 2, 1, 3, {1, 2, 0, 3, 4}},
        {"skipped positions take the next one present", {0, 2, 3}, 0, 1, 4, {1, 2, 0}},
        {"no rotating range leaves the order", {0, 1, 2}, 0, 1, 0, {0, 1, 2}},
        {"a skipped start position shows every one once", {0, 2, 3}, 0, 2, 4, {1, 2, 0}},
        {"a start beyond the last position starts at the first", {0, 1, 2}, 1, 5, 6, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const int issue = ballot->AddIssue(group, "", "", "", "", 0, 1, c.rotation);
        for (int p : c.positions) ballot->AddConsideration(group, issue, false, p, "", "", "");
        for (int w = 0; w < c.writeIns; ++w)
            ballot->AddConsideration(group, issue, true, static_cast<int>(c.positions.size()) + w, "", "", "");
        // Set by hand so that it can differ from the number of considerations: 4 over three
        // choices with a gap, or 0 for no rotation.
        Issue(issue).rotationModulus = c.modulus;
        std::vector<int> shown;
        for (int p = 0; p < Issue(issue).GetConsiderationCount(); ++p) shown.push_back(Issue(issue).GetRotatedIndex(p));
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST_F(SelectionRulesTest, RotationShowsEveryConsiderationOnceOverAnyGapsOffsetsAndWriteIns) {
    // The fixed seed repeats the same rounds on every run with a given standard library, so a
    // reported round number can be reproduced.
    std::mt19937 random(1217);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 200; ++round) {
        const int issue = ballot->AddIssue(group, "", "", "", "", 0, 1, pick(-20, 20));
        int position = 0, rotating = 0;
        for (int i = pick(0, 8); i > 0; --i, ++rotating) {
            position += pick(0, 2);  // skipped positions leave gaps
            ballot->AddConsideration(group, issue, false, position++, "", "", "");
        }
        const int writeIns = pick(0, 2);
        for (int w = 0; w < writeIns; ++w) ballot->AddConsideration(group, issue, true, position++, "", "", "");
        // The rotating range counts the gaps but not the write-ins. Skips of 1, 0 and 2 place
        // choices at 1, 2 and 5, which makes the modulus 6 however many write-ins follow.
        Issue(issue).rotationModulus = static_cast<std::uint32_t>(position - writeIns);
        std::vector<int> shown;
        for (int p = 0; p < Issue(issue).GetConsiderationCount(); ++p) shown.push_back(Issue(issue).GetRotatedIndex(p));
        std::vector<int> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the indexes must read 0, 1, 2 and so on; a choice shown twice or left out breaks
        // the sequence.
        for (int i = 0; i < static_cast<int>(sorted.size()); ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i) << round;
        // Write-ins were added last, so their indexes follow the rotating ones and must equal
        // their display positions.
        for (int w = 0; w < writeIns; ++w) EXPECT_EQ(shown[static_cast<std::size_t>(rotating + w)], rotating + w) << round;
    }
}

TEST_F(SelectionRulesTest, NoTouchSequenceMarksMoreThanAnIssueAllows) {
    // A party selector, followers (party-locked or not, maxima below, at and
    // above their party's candidates), a controlling issue and a controlled
    // one, an ordinary issue locking at its maximum; then random touches.
    AddIssue(CIssue::kPartySelector, 1, {1, 2, -1});
    AddIssue(CIssue::kPartyFollowing, 1, {1, 1, 2});
    AddIssue(CIssue::kPartyFollowing | CIssue::kPartyLock, 2, {1, 2, 1, 1});
    // Two candidates of party 0 answer the selector's third choice, which has no affiliation and
    // so passes party 0.
    AddIssue(CIssue::kPartyFollowing, 3, {2, 1, 0, 0});
    AddIssue(CIssue::kControlling, 1, {-1, -1});
    AddIssue(CIssue::kControlled, 2, {-1, -1, -1});
    AddIssue(CIssue::kOrdinary | CIssue::kLockAtMaximum, 2, {-1, -1, -1});
    AddIssue(CIssue::kOrdinary, 1, {-1, -1});
    LayOut();
    std::mt19937 random(42);
    for (int touch = 0; touch < 3000; ++touch) {
        const int issue = std::uniform_int_distribution<int>(0, ballot->GetGroup(group)->GetIssueCount() - 1)(random);
        // Every issue has at least one consideration, so the upper bound is never below zero,
        // which the distribution requires. Blocked and locked choices are drawn too, since refused
        // touches must also keep the limit.
        const int c = std::uniform_int_distribution<int>(0, Issue(issue).GetConsiderationCount() - 1)(random);
        Touch(issue, c);
        // All issues are checked after each touch, because one touch on the party selector or the
        // controlling issue changes others.
        for (int i = 0; i < ballot->GetGroup(group)->GetIssueCount(); ++i) {
            const States states = StatesOf(i);
            const auto marked = static_cast<std::uint32_t>(std::count(states.begin(), states.end(), 1));
            ASSERT_LE(marked, Issue(i).maxSelections) << "issue " << i << " after touch " << touch;
        }
    }
}

}  // namespace
