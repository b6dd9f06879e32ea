#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "BallotTestSupport.h"
#include "ballot/Ballot.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/StyleSheet.h"
#include "style/SampleStyleSheet.h"

namespace {

// A ballot of empty header and footer (no height) over 800 x 600, laid out
// with the layout values given; no issue.
struct LaidOutBallot {
    explicit LaidOutBallot(const CBallotLayoutValues& values, CGridStyle* columnGrid = nullptr,
                           CGridStyle* lastGrid = nullptr) {
        style.SetLayout(values, QSize(1024, 768));
        style.m_columnGrid = columnGrid;
        style.m_lastColumnGrid = lastGrid;
        ballot = std::make_unique<CBallot>(nullptr, &style, RECT{0, 0, 800, 600}, "", "");
        QImage device = MakeCanvas(800, 600);
        QPainter painter(&device);
        ballot->Layout(painter, RECT{0, 0, 800, 600});
    }
    CBallotStyle style;
    std::unique_ptr<CBallot> ballot;
};

TEST(BallotLayoutTest, ColumnsShareTheContentWidthLessTheirFrames) {
    // Frames of 2 (a one-pixel band on each side), content width 800:
    // (800 - 2 x 2 - 2) / 3 = 264 inside each column, 266 for each, a filler
    // of 2 at the right.
    CGridStyle grid;
    grid.m_kind = CGridStyle::kPlainBands;
    grid.m_sides = CGridStyle::kLeft | CGridStyle::kRight;
    grid.m_sideBand = 1;
    grid.m_topBand = 0;
    LaidOutBallot b({0, 0, 3, 80, 3, 1}, &grid, &grid);
    ASSERT_EQ(b.ballot->columns.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        CColumn& column = *b.ballot->columns.GetAt(i);
        EXPECT_EQ(column.rect.left, 266 * i);
        EXPECT_EQ(column.rect.Width(), 266);
        EXPECT_EQ(column.GetContentRect().Width(), 264);
    }
    EXPECT_EQ(b.ballot->filler.rect, (RECT{798, 0, 800, 600}));
}

TEST(BallotLayoutTest, TheNavigationBarStandsWhereItsPositionAndFlagSay) {
    struct Case {
        int inColumn, position;
        RECT bar;
        int headerTop;
        RECT changedColumn;  // the column that makes room for the bar
        int changedIndex;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 800, 80}, 80, {0, 80, 266, 600}, 0},
        {0, 1, {0, 0, 800, 80}, 80, {0, 80, 266, 600}, 0},
        {0, 2, {0, 520, 800, 600}, 0, {0, 0, 266, 520}, 0},
        {0, 3, {0, 520, 800, 600}, 0, {532, 0, 798, 520}, 2},
        {1, 0, {0, 0, 266, 80}, 0, {0, 80, 266, 600}, 0},
        {1, 1, {532, 0, 798, 80}, 0, {532, 80, 798, 600}, 2},
        {1, 2, {0, 520, 266, 600}, 0, {0, 0, 266, 520}, 0},
        {1, 3, {532, 520, 798, 600}, 0, {532, 0, 798, 520}, 2},
    };
    for (const Case& c : cases) {
        LaidOutBallot b({0, 0, 3, 80, static_cast<std::uint16_t>(c.position), static_cast<std::uint16_t>(c.inColumn)});
        const std::string name = std::to_string(c.inColumn) + "/" + std::to_string(c.position);
        ASSERT_TRUE(b.ballot->navBar) << name;
        EXPECT_EQ(b.ballot->navBar->rect, c.bar) << name;
        EXPECT_EQ(b.ballot->header->rect.top, c.headerTop) << name;
        EXPECT_EQ(b.ballot->columns.GetAt(c.changedIndex)->rect, c.changedColumn) << name;
        // The other columns keep the whole height between header and footer.
        const int other = c.changedIndex == 0 ? 1 : 0;
        if (c.inColumn == 1) {
            EXPECT_EQ(b.ballot->columns.GetAt(other)->rect.Height(), 600) << name;
        }
        // Across the ballot: Previous, page, Next in thirds; in a column: the
        // page above the two buttons.
        const RECT bar = c.bar;
        const CNavigationBar& nav = *b.ballot->navBar;
        if (c.inColumn == 0) {
            EXPECT_EQ(nav.prevButton->rect, (RECT{0, bar.top, 266, bar.bottom})) << name;
            EXPECT_EQ(nav.pageText->rect.left, 266) << name;
            EXPECT_EQ(nav.nextButton->rect, (RECT{534, bar.top, 800, bar.bottom})) << name;
        } else {
            EXPECT_EQ(nav.pageText->rect.top, bar.top) << name;
            EXPECT_EQ(nav.prevButton->rect, (RECT{bar.left, bar.top + 40, bar.left + 133, bar.top + 80})) << name;
            EXPECT_EQ(nav.nextButton->rect, (RECT{bar.left + 133, bar.top + 40, bar.right, bar.top + 80})) << name;
        }
    }
}

// The number of different colours in r of image.
int ColoursIn(const QImage& image, const RECT& r) {
    std::set<QRgb> colours;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(BallotLayoutTest, AOnePageBallotDisablesPreviousWithoutItsCaptionAndKeepsNext) {
    CStyleSheet sheet;
    BuildSampleStyleSheet(sheet);
    CBallot ballot(nullptr, &sheet.m_ballotStyle, RECT{0, 0, 1024, 768}, "", "");
    const int group = ballot.AddIssueGroup("", "", "");
    const int issue = ballot.AddIssue(group, "Mayor", "", "", "", 0, 1, 0);
    ballot.AddConsideration(group, issue, false, 0, "Ada", "", "");
    RecordingWindow window;
    window.client = QRect(0, 0, 1024, 768);
    ballot.AttachWindow(&window);

    EXPECT_EQ(ballot.GetLastPage(), 0);
    ASSERT_TRUE(ballot.navBar);
    EXPECT_EQ(ballot.navBar->prevButton->GetState(), 2);
    EXPECT_EQ(ballot.navBar->nextButton->GetState(), 0);
    EXPECT_EQ(ballot.GetIssue(group, issue)->page, 0);

    QImage image = MakeCanvas(1024, 768);
    QPainter painter(&image);
    ballot.Draw(painter, RECT{0, 0, 1024, 768});
    painter.end();
    EXPECT_EQ(ColoursIn(image, ballot.navBar->prevButton->GetContentRect()), 1) << "a caption on a disabled button";
    EXPECT_GT(ColoursIn(image, ballot.navBar->nextButton->GetContentRect()), 1) << "no caption on Next";
}

TEST(BallotLayoutTest, UnusableLayoutValuesTakeTheirDefaults) {
    // A style read from an old sheet may still hold them: 3 columns, the bar
    // at the bottom of the last column.
    CBallotStyle style;
    CBallot ballot(nullptr, &style, RECT{0, 0, 900, 600}, "", "");
    // SetLayout refuses these, so they are put in as a stored sheet would
    // leave them.
    const_cast<CBallotLayoutValues&>(style.GetLayout()) = CBallotLayoutValues{0, 0, 0, 80, 9, 5};
    QImage device = MakeCanvas(900, 600);
    QPainter painter(&device);
    ballot.Layout(painter, RECT{0, 0, 900, 600});
    ASSERT_EQ(ballot.columns.GetSize(), 3);
    EXPECT_EQ(ballot.columns.GetAt(2)->rect, (RECT{600, 0, 900, 520}));
    EXPECT_EQ(ballot.navBar->rect, (RECT{600, 520, 900, 600}));
}

TEST(BallotLayoutTest, AGroupsTextsStandWithItsFirstAndLastShownIssue) {
    // Hidden copies first and last: the group's headers still stand above
    // the one shown issue and its footer below it, and all are drawn.
    CStyleSheet sheet;
    BuildSampleStyleSheet(sheet);
    CBallot ballot(nullptr, &sheet.m_ballotStyle, RECT{0, 0, 1024, 768}, "", "");
    const int group = ballot.AddIssueGroup("Heading one", "Heading two", "Group footer");
    ballot.AddIssue(group, "", "", "", "", CIssue::kHiddenCopy, 1, 0);
    const int shown = ballot.AddIssue(group, "Mayor", "", "", "", 0, 1, 0);
    ballot.AddConsideration(group, shown, false, 0, "Ada", "", "");
    ballot.AddIssue(group, "", "", "", "", CIssue::kHiddenCopy, 1, 0);
    RecordingWindow window;
    window.client = QRect(0, 0, 1024, 768);
    ballot.AttachWindow(&window);

    const CIssueGroup& g = *ballot.GetGroup(group);
    const CIssue& issue = *g.GetIssue(shown);
    EXPECT_EQ(g.FirstShownIssue(), shown);
    EXPECT_EQ(g.LastShownIssue(), shown);
    EXPECT_LT(g.groupHeader1->rect.top, g.groupHeader2->rect.top);
    EXPECT_EQ(g.groupHeader2->rect.bottom + issue.frame.GetOverhead(1), issue.title->rect.top);
    EXPECT_GE(g.groupFooter->rect.top, issue.footer->rect.bottom);
    EXPECT_EQ(g.groupFooter->rect.bottom, g.endY + ballot.columns.GetAt(g.endColumn)->GetContentRect().top);

    QImage image = MakeCanvas(1024, 768);
    QPainter painter(&image);
    ballot.Draw(painter, RECT{0, 0, 1024, 768});
    painter.end();
    for (const CTextElement* t : {g.groupHeader1.get(), g.groupHeader2.get(), g.groupFooter.get()})
        EXPECT_GT(ColoursIn(image, t->rect), 1) << t->text;
}

}  // namespace
