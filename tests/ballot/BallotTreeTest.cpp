/*
 * Builds ballots through their Add calls and checks indices, defaults, layout results, page
 * turning, hit testing and drawing. Where geometry matters, a test adds groups, issues,
 * considerations and lines by index, then attaches the window, which runs the stacked layout and
 * brings rectangles and marks up to date, and after that clicks, turns pages or draws. The fixture
 * gives each ballot of a test the same sample style sheet, layout and recording window, so a
 * change to the sheet or to the page map has to come before the attach that is to pick it up.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <filesystem>
#include <set>

#include "BallotTestSupport.h"
#include "TestSupport.h"
#include "ballot/Ballot.h"
#include "ballot/style/StyleSheet.h"
#include "ballot/style/VoteBoxStyle.h"
#include "ballot/style/VoteStyle.h"
#include "style/SampleStyleSheet.h"

namespace {


// Ballots receive the addresses of the sheet's style and of the layout. Tests hold them in locals,
// which are destroyed before these members, so the pointers stay valid for a ballot's whole life.
class BallotTreeTest : public ::testing::Test {
protected:
    BallotTreeTest() {
        BuildSampleStyleSheet(sheet);
        window.client = QRect(0, 0, 1000, 1400);
    }
    std::unique_ptr<CBallot> MakeBallot() {
        auto ballot = std::make_unique<CBallot>(nullptr, &sheet.m_ballotStyle, RECT{0, 0, 1000, 1400},
                                                "{\\rtf1 Ballot of %P%}", "{\\rtf1 Footer}", 0, true, "%P%", "Tessaly");
        ballot->SetLayoutEngine(&layout);
        return ballot;
    }
    CStyleSheet sheet;
    StackedLayout layout;
    RecordingWindow window;
};

// One group, one issue and one consideration exist, so 0 is the valid index at each level and both
// 1 and -1 lie just outside.
TEST_F(BallotTreeTest, AddingWithAnIndexOutOfRangeReturnsMinusOne) {
    auto ballot = MakeBallot();
    EXPECT_EQ(ballot->AddIssueGroup("", "", ""), 0);
    EXPECT_EQ(ballot->AddIssue(0, "{\\rtf1 Mayor}", "", "", "", 0, 1, 0), 0);
    EXPECT_EQ(ballot->AddConsideration(0, 0, false, 0, "", "", ""), 0);
    struct Case {
        int group, issue, consideration;
    };
    // Each case spoils one index and leaves the other two valid, so a refusal can come from that
    // index alone.
    for (const Case& c : {Case{1, 0, 0}, Case{-1, 0, 0}, Case{0, 1, 0}, Case{0, -1, 0}, Case{0, 0, 1}, Case{0, 0, -1}}) {
        EXPECT_EQ(ballot->AddConsiderationElement(c.group, c.issue, c.consideration, "x", ""), -1);
        EXPECT_EQ(ballot->AddAffiliation(c.group, c.issue, c.consideration, 3), -1);
        // These calls take fewer indices, so a case whose bad index they do not receive would
        // succeed: {0, 0, 1} would add a second consideration to issue 0, and {0, 1, 0} would add
        // an issue. The conditions keep such cases away from them.
        if (c.consideration == 0) {
            EXPECT_EQ(ballot->AddConsideration(c.group, c.issue, false, 1, "", "", ""), -1);
            if (c.issue == 0) {
                EXPECT_EQ(ballot->AddIssue(c.group, "", "", "", "", 0, 1, 0), -1);
            }
        }
    }
    // A null issue style follows the section header: the group style's
    // first issue style with one, its second without.
    EXPECT_EQ(ballot->GetIssue(0, 0)->issueStyle, sheet.m_issueGroups.GetAt(0)->m_withoutSectionHeader);
    ballot->AddIssue(0, "", "{\\rtf1 Section}", "", "", 0, 1, 0);
    EXPECT_EQ(ballot->GetIssue(0, 1)->issueStyle, sheet.m_issueGroups.GetAt(0)->m_withSectionHeader);
    EXPECT_EQ(ballot->GetConsideration(0, 0, 0)->voteStyle, sheet.m_votes.GetAt(0));
}

TEST_F(BallotTreeTest, LinesGetSeparatorsAndShortLinesArePaddedToTheBoxHeight) {
    auto ballot = MakeBallot();
    ballot->AddIssueGroup("", "", "");
    ballot->AddIssue(0, "{\\rtf1 Council}", "", "", "", 0, 2, 0);
    ballot->AddConsideration(0, 0, false, 0, "", "", "");
    ballot->AddConsiderationElement(0, 0, 0, "One", "");
    ballot->AddConsideration(0, 0, false, 1, "", "", "");
    for (const char* line : {"One", "Two", "Three"}) ballot->AddConsiderationElement(0, 0, 1, line, "by-line");
    CConsideration& single = *ballot->GetConsideration(0, 0, 0);
    CConsideration& triple = *ballot->GetConsideration(0, 0, 1);
    EXPECT_EQ(single.lines[0]->separator, nullptr);
    EXPECT_EQ(triple.lines[0]->separator, nullptr);
    EXPECT_NE(triple.lines[1]->separator, nullptr);
    EXPECT_NE(triple.lines[2]->separator, nullptr);
    EXPECT_NE(triple.lines[2]->byLine, nullptr);
    EXPECT_EQ(single.lines[0]->byLine, nullptr);

    // A box taller than one line: the filler pads below the line.
    sheet.m_voteBoxes.GetAt(0)->m_boxHeight = 300;
    // The height is changed before the attach because that is when the layout places everything
    // tested below.
    ballot->AttachWindow(&window);
    const int headerBottom = single.headerText->rect.bottom;
    EXPECT_EQ(single.filler.rect.top, single.lines[0]->rect.bottom);
    // The line ends short of 300 pixels, so the filler makes up the rest and the footer starts
    // under the box instead of under the line.
    EXPECT_EQ(single.filler.rect.bottom, headerBottom + 300);
    EXPECT_EQ(single.voteBox->rect.top, headerBottom);
    EXPECT_EQ(single.voteBox->rect.bottom, headerBottom + 300);
    EXPECT_EQ(single.footerText->rect.top, headerBottom + 300);
    // The mark is centred in the box.
    const RECT box = single.voteBox->rect, mark = single.voteBox->mark->rect;
    // The sample sheet's mark is 40 wide and 36 high, which leaves (300 - 36) / 2 = 132 pixels
    // above it.
    EXPECT_EQ(mark.left - box.left, (box.Width() - 40) / 2);
    EXPECT_EQ(mark.top - box.top, (300 - 36) / 2);
    EXPECT_EQ(single.column, 0);
}

// SetState(-1) toggles between 0 and 1 and returns the new state, while SetState(2) sets the
// blocked state outright.
TEST_F(BallotTreeTest, StatesReachTheVoteBoxAndWriteInsLoseTheirNamesWhenUnmarked) {
    auto ballot = MakeBallot();
    ballot->AddIssueGroup("", "", "");
    ballot->AddIssue(0, "", "", "", "", 0, 1, 0);
    ballot->AddConsideration(0, 0, true, 0, "", "", "");
    // The line shows the blank text it was built with (the election's
    // wrapper around the underscores).
    const std::string blank = "Write in: _________________";
    // Two elements give the write-in two value slots, 0 and 1; index 2 is refused further down.
    ballot->AddConsiderationElement(0, 0, 0, blank, "");
    ballot->AddConsiderationElement(0, 0, 0, blank, "");
    CConsideration& writeIn = *ballot->GetConsideration(0, 0, 0);

    // Before the layout only the state is kept.
    EXPECT_EQ(writeIn.SetState(-1), 1);
    // The state is already 1, yet the box still shows the mark for 0 until the attach.
    EXPECT_EQ(writeIn.voteBox->mark->text, sheet.m_voteBoxes.GetAt(0)->GetMark(0));
    ballot->AttachWindow(&window);
    EXPECT_EQ(writeIn.voteBox->mark->text, sheet.m_voteBoxes.GetAt(0)->GetMark(1));

    writeIn.SetLineText(0, "{\\rtf1 A. Voter}");
    writeIn.SetWriteInValue(0, "A. Voter");
    writeIn.SetWriteInValue(1, "Jr.");
    EXPECT_FALSE(writeIn.SetWriteInValue(2, "x"));
    // Unmarking clears both values and puts the blank back on the line whose text was replaced, so
    // no name is left on an unmarked write-in.
    EXPECT_EQ(writeIn.SetState(-1), 0);
    EXPECT_EQ(writeIn.GetWriteInValue(0), "");
    EXPECT_EQ(writeIn.GetWriteInValue(1), "");
    EXPECT_EQ(writeIn.lines[0]->text->text, blank);
    EXPECT_EQ(writeIn.voteBox->mark->text, sheet.m_voteBoxes.GetAt(0)->GetMark(0));
    EXPECT_EQ(writeIn.SetState(2), 2);
    EXPECT_EQ(writeIn.SetState(-1), 2);  // a blocked choice does not toggle
}

// OnNavigationUp reports 1 for Next, 2 for Previous and -1 when no button was pressed first.
TEST_F(BallotTreeTest, NavigationTurnsPagesAndReportsNextOnTheLastPage) {
    auto ballot = MakeBallot();
    ballot->AttachWindow(&window);
    // Without any group the last page is 0, and Next stays enabled.
    EXPECT_EQ(ballot->GetLastPage(), 0);
    ASSERT_NE(ballot->navBar, nullptr);
    EXPECT_EQ(ballot->navBar->nextButton->GetState(), 0);
    EXPECT_EQ(ballot->navBar->prevButton->GetState(), 2);

    ballot->AddIssueGroup("", "", "");
    ballot->AddIssue(0, "", "", "", "", 0, 1, 0);
    ballot->AddIssue(0, "", "", "", "", 0, 1, 0);
    layout.pages[{0, 1}] = 1;
    // Attaching again lays the ballot out again, and the layout builds a new navigation bar, so
    // button pointers and rectangles have to be fetched after this call.
    ballot->AttachWindow(&window);
    EXPECT_EQ(ballot->GetLastPage(), 1);

    const RECT next = ballot->navBar->nextButton->rect, prev = ballot->navBar->prevButton->rect;
    const QPoint nextPoint((next.left + next.right) / 2, (next.top + next.bottom) / 2);
    const QPoint prevPoint((prev.left + prev.right) / 2, (prev.top + prev.bottom) / 2);
    EXPECT_EQ(ballot->OnNavigationUp(&window, nextPoint), -1);  // nothing pressed
    window.invalidated.clear();
    EXPECT_EQ(ballot->OnNavigationDown(&window, nextPoint), -1);
    EXPECT_EQ(ballot->OnNavigationUp(&window, nextPoint), 1);
    EXPECT_EQ(ballot->GetCurrentPage(), 1);
    // Turning the page repaints the whole ballot frame; this rectangle is what later shows whether
    // a page turn took place.
    EXPECT_EQ(window.invalidated.back().first, ballot->frame.rect.ToQRect());
    EXPECT_EQ(ballot->navBar->prevButton->GetState(), 0);
    EXPECT_EQ(ballot->navBar->nextButton->GetState(), 0);  // Next on the last page ends the ballot
    {
        QImage image = MakeCanvas(1000, 1400);
        QPainter painter(&image);
        ballot->Draw(painter, {0, 0, 1000, 1400});
    }
    // Page indices start at 0 but are shown from 1, so current page 1 with last page 1 reads 2 of
    // 2.
    EXPECT_EQ(ballot->navBar->pageText->text, "Seite 2 von 2");
    EXPECT_GT(ballot->navBar->pageText->renderer.GetMeasuredHeight(), 0);  // not a stale empty drawing

    // On the last page the page does not turn, yet Next is reported.
    EXPECT_EQ(ballot->TurnPage(-1), 0);
    // Cleared so that the loop below sees just what this click invalidates: the button may
    // repaint, the frame must not.
    window.invalidated.clear();
    ballot->OnNavigationDown(&window, nextPoint);
    EXPECT_EQ(ballot->OnNavigationUp(&window, nextPoint), 1);
    EXPECT_EQ(ballot->GetCurrentPage(), 1);
    for (const auto& [rect, erase] : window.invalidated) EXPECT_NE(rect, ballot->frame.rect.ToQRect());

    ballot->OnNavigationDown(&window, prevPoint);
    EXPECT_EQ(ballot->OnNavigationUp(&window, prevPoint), 2);
    EXPECT_EQ(ballot->GetCurrentPage(), 0);
    EXPECT_EQ(ballot->TurnPage(-2), 0);
    struct Case {
        int to, changed, page;
    };
    // The cases run in order and each starts on the page the one before left: 1 turns from page 0,
    // 1 again changes nothing, 2 and -3 lie outside pages 0 to 1 and are ignored, and 0 goes back.
    for (const Case& c : {Case{1, 1, 1}, Case{1, 0, 1}, Case{2, 0, 1}, Case{-3, 0, 1}, Case{0, 1, 0}}) {
        EXPECT_EQ(ballot->TurnPage(c.to), c.changed) << c.to;
        EXPECT_EQ(ballot->GetCurrentPage(), c.page) << c.to;
    }
}

// The page number is shown as the election writes its format: rich text in
// its own size and weight, a plain format in the control's default look.
TEST_F(BallotTreeTest, ThePageNumberIsRichTextWhenItsFormatIs) {
    struct Case {
        const char* format;
        const char* shown;
    };
    // The plain format holds braces to show that they alone do not make a format rich text and are
    // printed as written.
    const Case cases[] = {
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\qc\\b\\fs36 Page %d of %d\\b0}", "Page 1 of 1"},
        {"Page %d of %d {plain}", "Page 1 of 1 {plain}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        sheet.m_ballotStyle.SetPageTextFormat(c.format);
        auto ballot = MakeBallot();
        ballot->AttachWindow(&window);
        {
            QImage image = MakeCanvas(1000, 1400);
            QPainter painter(&image);
            ballot->Draw(painter, {0, 0, 1000, 1400});
        }
        EXPECT_EQ(ballot->navBar->pageText->renderer.GetPlainText(), c.shown);
    }
}

TEST_F(BallotTreeTest, HitTestingFindsConsiderationsOfTheShownPageOnly) {
    auto ballot = MakeBallot();
    ballot->AddIssueGroup("", "", "");
    for (int issue = 0; issue < 2; ++issue) {
        ballot->AddIssue(0, "", "", "", "", 0, 1, 0);
        ballot->AddConsideration(0, issue, false, 0, "", "", "");
        ballot->AddConsiderationElement(0, issue, 0, "Choice", "");
    }
    // On separate pages both issues start at the top of the column, so their considerations share
    // one rectangle and a single point can hit either, depending on the page shown.
    layout.pages[{0, 1}] = 1;
    ballot->AttachWindow(&window);
    const RECT r = ballot->GetConsideration(0, 1, 0)->rect;  // page 1, same place as page 0's
    const QPoint inside(r.left + 5, r.top + 5);
    const RECT first = ballot->GetConsideration(0, 0, 0)->rect;
    ASSERT_TRUE(first.Contains(inside.x(), inside.y()));
    EXPECT_EQ(ballot->HitTestConsideration(inside), ballot->GetConsideration(0, 0, 0));
    ballot->TurnPage(1);
    EXPECT_EQ(ballot->HitTestConsideration(inside), ballot->GetConsideration(0, 1, 0));
    EXPECT_EQ(ballot->HitTestConsideration(QPoint(r.left - 1, r.top)), nullptr);
    // Pressing the mouse button is enough to mark; the twin on the hidden page stays at 0.
    ballot->OnLButtonDown(&window, inside);
    EXPECT_EQ(ballot->GetConsideration(0, 1, 0)->GetState(), 1);
    EXPECT_EQ(ballot->GetConsideration(0, 0, 0)->GetState(), 0);
}

// Builds a two-issue ballot with every kind of node and draws it.
QImage DrawSampleBallot(CBallotStyle& style, StackedLayout& layout, RecordingWindow& window) {
    CBallot ballot(nullptr, &style, RECT{0, 0, 800, 1000}, "{\\rtf1\\qc\\b General Election in %P%\\par}",
                   "{\\rtf1\\qc Touch Next to go on\\par}", 0, true, "%P%", "Tessaly");
    ballot.SetLayoutEngine(&layout);
    ballot.AddIssueGroup("{\\rtf1\\b Federal\\par}", "{\\rtf1 Vote for one\\par}", "{\\rtf1 End of section\\par}");
    ballot.AddIssue(0, "{\\rtf1\\b Governor\\par}", "", "", "{\\rtf1 Vote for not more than 2\\par}", 0, 2, 0);
    const char* names[] = {"Ada Brook", "Cyrus Dale", "Eve Finch"};
    for (int i = 0; i < 3; ++i) {
        ballot.AddConsideration(0, 0, false, i, "", "", "");
        ballot.AddConsiderationElement(0, 0, i, std::string("{\\rtf1 ") + names[i] + "\\par}",
                                       i == 1 ? "{\\rtf1\\i Lieutenant: Gil Hart\\par}" : "");
    }
    ballot.AddConsiderationElement(0, 0, 1, "{\\rtf1 Second line\\par}", "");
    ballot.AddConsideration(0, 0, true, 3, "", "", "");
    ballot.AddConsiderationElement(0, 0, 3, CConsideration::kBlankWriteIn, "");
    ballot.AddIssue(0, "{\\rtf1\\b Question 1\\par}", "", "", "", 0, 1, 0);
    for (int i = 0; i < 2; ++i) {
        ballot.AddConsideration(0, 1, false, i, "", "", "");
        ballot.AddConsiderationElement(0, 1, i, i ? "{\\rtf1 No\\par}" : "{\\rtf1 Yes\\par}", "");
    }
    window.client = QRect(0, 0, 800, 1000);
    ballot.AttachWindow(&window);
    ballot.GetIssue(0, 0)->ToggleConsideration(nullptr, 0, 0, 1);
    ballot.GetIssue(0, 0)->ToggleConsideration(nullptr, 0, 1, 1);  // full: the others are blocked
    QImage image = MakeCanvas(800, 1000);
    QPainter painter(&image);
    ballot.Draw(painter, {0, 0, 800, 1000});
    // The painter is ended before the image is handed out, since an image should not be copied or
    // moved while it is being painted on.
    painter.end();
    return image;
}

// Samples every third pixel in both directions, which is quick and can miss colours but not invent
// them, so the result suits a lower bound.
int DistinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(BallotTreeTest, DrawsTheSampleBallotOffscreen) {
    const QImage image = DrawSampleBallot(sheet.m_ballotStyle, layout, window);
    const auto path = testsupport::ArtifactPath("ballot/sample-style-ballot.png");
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    EXPECT_GT(DistinctColours(image), 4);
}

TEST_F(BallotTreeTest, DrawsABallotWithTheTemplateStyleSheet) {
    CStyleSheet real;
    // This sheet is read from the build directory, so that file has to exist before the test runs.
    real.Load(std::string(MARVESSA_BINARY_DIR) + "/system/layout.sty");
    const QImage image = DrawSampleBallot(real.m_ballotStyle, layout, window);
    const auto path = testsupport::ArtifactPath("ballot/template-style-ballot.png");
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    EXPECT_GT(DistinctColours(image), 2);
}

}  // namespace
