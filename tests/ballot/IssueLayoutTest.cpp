/*
 * Checks where CIssue::Layout puts an issue over columns and pages, using heights that come from
 * number strings instead of fonts. A case builds a Page of columns and an issue that refers to it,
 * then LayOut runs the layout with a NumberMeasure and condenses the outcome into a Placed. Lines
 * turns a text such as "3*20" into line bounds for both the measure and the placement checks, so
 * expected positions are plain sums. The table cases pin exact end positions, while the random
 * rounds check properties that must hold whatever was drawn.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ballot/ColumnSet.h"
#include "ballot/Issue.h"
#include "ballot/LayoutMeasure.h"

// The cases name only the parts of an issue that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Texts are written "N*h": N lines of h pixels each ("" has no height).
// A consideration is as high as the number its title holds; an error label
// is 40 pixels high. Nothing has a frame, so every number is the layout's.
std::vector<int> Lines(const std::string& text) {
    // The bounds start at 0 and gain the running total after each line, so "3*20" gives {0, 20,
    // 40, 60} and the last entry is the height of the text. atoi stops at the star, so the count
    // needs no substring. A text without a star, such as "Mayor", counts as one line without
    // height.
    std::vector<int> bounds{0};
    const std::size_t star = text.find('*');
    if (star == std::string::npos) return {0, 0};
    const int n = std::atoi(text.c_str()), h = std::atoi(text.c_str() + star + 1);
    for (int i = 0; i < n; ++i) bounds.push_back(bounds.back() + h);
    return bounds;
}

// Feeds the layout heights read from the texts themselves, so no font or painter affects an
// expected number.
class NumberMeasure : public CLayoutMeasure {
public:
    // The rect is first set flat at the given top, and the content height then comes from the last
    // bound. The returned bounds are the places where the text can be cut with its lines left
    // whole.
    std::vector<int> FitText(CTextElement& text, int left, int top, int right) override {
        const std::vector<int> bounds = Lines(text.text);
        text.SetRect(left, top, right, top);
        text.SetContentHeight(bounds.back());
        return bounds;
    }
    int LineHeight(CTextElement& text) override {
        const std::vector<int> bounds = Lines(text.text);
        // The first bound is 0, so the second is the height of the first line. "0*5" yields a
        // single bound, and the size check turns that into 0.
        return bounds.size() > 1 ? bounds[1] : 0;
    }
    int LayOutConsideration(CConsideration& c, int column, int left, int top, int width) override {
        const int h = std::atoi(c.titleText->text.c_str());
        c.SetRect(left, top, left + width, top + h);
        // ExpectSoundPlacement later compares this column with the one the rect really lies in.
        c.column = column;
        return h;
    }
    int WrapLabel(CLabelElement& label) override {
        // Left, top and right stay as they were and the bottom alone moves, so a label placed at
        // 50 ends at 90.
        label.SetRect(label.rect.left, label.rect.top, label.rect.right, label.rect.top + 40);
        return 40;
    }
};

// Columns side by side, 100 pixels wide, each of the given height.
struct Page {
    explicit Page(const std::vector<int>& heights) {
        columns.Reset(0, nullptr, nullptr);
        // The last argument is true for the final column alone; a page of one column flags that
        // one.
        for (std::size_t i = 0; i < heights.size(); ++i)
            columns.AddColumn(0, heights[i], 100, i + 1 == heights.size());
    }
    CColumnSet columns;
};

// The default title and body take 20 pixels before any consideration. The struct has to stay an
// aggregate, and designated initializers must name the fields in the order declared here.
struct IssueSpec {
    std::string title = "1*10";
    std::string header;
    std::string body = "1*10";
    std::string footer;
    std::vector<int> considerations;
};

// The issue is handed the address of the columns, so the Page must be declared before the issue
// and outlive it.
std::unique_ptr<CIssue> MakeIssue(CColumnSet& columns, const IssueSpec& spec) {
    auto issue = std::make_unique<CIssue>(RECT{0, 0, 100, 0}, &columns, nullptr, spec.title, spec.header,
                                          spec.body, spec.footer, 0, 1, 0);
    // A height of 50 becomes the title "50", which NumberMeasure::LayOutConsideration reads back
    // as 50 pixels.
    for (std::size_t i = 0; i < spec.considerations.size(); ++i)
        issue->considerations.push_back(std::make_unique<CConsideration>(
            0, 0, 100, false, static_cast<int>(i), std::to_string(spec.considerations[i]), "", "", nullptr, 0));
    return issue;
}

struct Placed {
    int page, startColumn, endColumn, endY;
    std::string error;  // the message of the error label, "" when placed
};

Placed LayOut(CIssue& issue, int page, int column, int y, NumberMeasure& measure) {
    issue.Layout(measure, page, column, y, nullptr, nullptr, nullptr, false, false);
    std::string error;
    // The label holds the title, a line break and the message, and the part after the break is
    // kept. Without a break, find returns npos, npos + 1 wraps to 0 and the whole text is kept.
    if (issue.errorLabel) error = issue.errorLabel->text.substr(issue.errorLabel->text.find('\n') + 1);
    return {issue.page, issue.startColumn, issue.endColumn, issue.endY, error};
}

TEST(IssueLayoutTest, MinimumLinesAreAFifthOfTheColumnRaisedToEvenAndAtLeastTwo) {
    struct Case {
        int column, lineHeight, lines;
    };
    // A fifth of 400 is 80: lines of 20 give 4, lines of 30 give 2, and lines of 250 give 0,
    // raised to 2. A fifth of 500 is 100, which holds 5 lines and becomes 6. A line height of 0
    // gives 2 as well.
    const Case cases[] = {{400, 20, 4}, {400, 30, 2}, {400, 250, 2}, {400, 0, 2}, {1000, 20, 10}, {500, 20, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(CIssue::MinimumLines(c.column, c.lineHeight), c.lines) << c.column << " / " << c.lineHeight;
}

TEST(IssueLayoutTest, WhereAnIssueStartsAndEnds) {
    struct Case {
        const char* name;
        std::vector<int> columns;
        int startColumn, startY;
        IssueSpec spec;
        Placed expected;
    };
    // A placed issue that is not cut ends at its start plus its height: 200 + 170 = 370, or 0 +
    // 220 after a move. A failed one ends below the label at the position where it was asked to
    // start, as in 50 + 40 = 90.
    const Case cases[] = {
        // 10 title + 10 body + 3 x 50 = 170 (an empty section header takes no room).
        {"fits in the rest of its column", {400, 400}, 0, 200, {.considerations = {50, 50, 50}}, {0, 0, 0, 370, ""}},
        {"moves whole to the next column though it could be cut", {400, 400}, 0, 300,
         {.considerations = {50, 50, 50, 50}}, {0, 1, 1, 220, ""}},
        {"goes to the next page from the last column", {400, 400}, 1, 300, {.considerations = {50, 50, 50}},
         {1, 0, 0, 170, ""}},
        // 420 in 400-pixel columns: cut, the last two considerations with the footer.
        {"is cut across columns", {400, 400}, 0, 0, {.considerations = {100, 100, 100, 100}}, {0, 0, 1, 200, ""}},
        {"larger than the page shows its error where it started", {400, 400}, 1, 50,
         {.considerations = {500, 500}}, {0, 1, 1, 90, "The issue is larger than a page"}},
        {"title taller than a column at its top", {400, 400}, 0, 0, {.title = "1*500"},
         {0, 0, 0, 40, "The issue through title is larger than a column"}},
        {"title taller than a column below the top moves first", {400, 400, 400}, 0, 100, {.title = "1*450"},
         {0, 0, 0, 140, "The issue through title is larger than a column"}},
        {"header line taller than a column", {400, 400, 400}, 0, 0, {.header = "1*500"},
         {0, 0, 0, 40, "The issue through header will not fit within a column"}},
        {"header that must leave lines for a body that cannot follow", {400, 400}, 0, 0,
         {.header = "9*20", .body = "1*300", .considerations = {50, 50, 50}},
         {0, 0, 0, 40, "The issue will not fit on a page"}},
        {"body line taller than a column", {400, 400, 400}, 0, 0, {.body = "1*500"},
         {0, 0, 0, 40, "The issue through body is larger than a column"}},
        {"consideration taller than a column", {400, 400}, 0, 0, {.body = "8*10", .considerations = {500}},
         {0, 0, 0, 40, "The issue through considerations is larger than a column"}},
        // Three considerations (fewer than four) are never cut from the
        // footer: 20 + 3 x 100 + 60 footer = 380 goes whole to the next column.
        {"three considerations move with the footer", {400, 400}, 0, 100,
         {.footer = "3*20", .considerations = {100, 100, 100}}, {0, 1, 1, 380, ""}},
    };
    for (const Case& c : cases) {
        Page page(c.columns);
        auto issue = MakeIssue(page.columns, c.spec);
        NumberMeasure measure;
        const Placed p = LayOut(*issue, 0, c.startColumn, c.startY, measure);
        EXPECT_EQ(p.error, c.expected.error) << c.name;
        EXPECT_EQ(p.page, c.expected.page) << c.name;
        EXPECT_EQ(p.startColumn, c.expected.startColumn) << c.name;
        EXPECT_EQ(p.endColumn, c.expected.endColumn) << c.name;
        EXPECT_EQ(p.endY, c.expected.endY) << c.name;
    }
}

TEST(IssueLayoutTest, ErrorLabelNearTheBottomMovesToTheNextColumnOrPage) {
    struct Case {
        int column, y;
        int page, endColumn, endY;
    };
    // The 40-pixel label does not fit 30 pixels above the bottom.
    const Case cases[] = {{0, 370, 0, 1, 40}, {1, 370, 1, 0, 40}, {0, 100, 0, 0, 140}};
    // One consideration of 1000 exceeds the 800 pixels of both columns, so each case ends in the
    // label. 370 + 40 = 410 passes 400 and moves it to the top of the next column, or from the
    // last column to column 0 of page 1; 100 + 40 = 140 stays.
    for (const Case& c : cases) {
        Page page({400, 400});
        auto issue = MakeIssue(page.columns, {.considerations = {1000}});
        NumberMeasure measure;
        const Placed p = LayOut(*issue, 0, c.column, c.y, measure);
        EXPECT_EQ(p.error, "The issue is larger than a page");
        EXPECT_EQ(p.page, c.page) << c.column << "," << c.y;
        EXPECT_EQ(p.endColumn, c.endColumn) << c.column << "," << c.y;
        EXPECT_EQ(p.endY, c.endY) << c.column << "," << c.y;
        EXPECT_TRUE(issue->headerCopies.empty() && issue->bodyCopies.empty());
    }
}

TEST(IssueLayoutTest, TheErrorLabelShowsTheTitleThenTheMessage) {
    Page page({400});
    // The title has no star and so no height; the consideration alone overfills the page.
    auto issue = MakeIssue(page.columns, {.title = "Mayor", .considerations = {1000}});
    NumberMeasure measure;
    LayOut(*issue, 0, 0, 0, measure);
    ASSERT_TRUE(issue->errorLabel);
    EXPECT_EQ(issue->errorLabel->text, "Mayor\nThe issue is larger than a page");
}

TEST(IssueLayoutTest, AHeaderCutOverColumnsLeavesItsMinimumLinesForTheNextColumn) {
    // Column room 390 below the title; 21 header lines of 20 (420) with
    // H = 4: 19 lines here, the last 2 with the body in the next column.
    Page page({400, 400});
    auto issue = MakeIssue(page.columns, {.header = "21*20"});
    NumberMeasure measure;
    const Placed p = LayOut(*issue, 0, 0, 0, measure);
    EXPECT_EQ(p.error, "");
    ASSERT_EQ(issue->headerCopies.size(), 2u);
    // 19 x 20 = 380 pixels; a twentieth line would need 400 of the 390 left.
    EXPECT_EQ(issue->headerCopies[0]->rect.Height(), 380);
    EXPECT_EQ(issue->headerCopies[1]->rect.top, 0);  // the top of column 1
    EXPECT_EQ(issue->headerCopies[1]->rect.left, 100);
    EXPECT_EQ(issue->headerCopies[1]->rect.Height(), 40);
    // sliceTop is the height of the text already shown by earlier pieces.
    EXPECT_EQ(issue->headerCopies[1]->sliceTop, 380);
    ASSERT_EQ(issue->bodyCopies.size(), 1u);
    EXPECT_EQ(issue->bodyCopies[0]->rect.top, issue->headerCopies[1]->rect.bottom);
    EXPECT_EQ(p.endColumn, 1);
    // 40 pixels for the last two header lines plus 10 for the body.
    EXPECT_EQ(p.endY, 50);
}

// Everything an issue placed stands inside the content of a column of its
// page, once, in order; its pieces show every line of their text once.
void ExpectSoundPlacement(CIssue& issue, const IssueSpec& spec, const CColumnSet& columns, const std::string& name) {
    if (issue.errorLabel) {
        EXPECT_TRUE(issue.headerCopies.empty() && issue.bodyCopies.empty()) << name;
        return;
    }
    // Touching a column's edge counts as inside; -1 means that the rect does not lie wholly in one
    // column.
    auto columnOf = [&](const RECT& r) {
        for (int c = 0; c < columns.GetSize(); ++c) {
            const RECT& col = columns.GetAt(c)->rect;
            if (r.left >= col.left && r.right <= col.right && r.top >= col.top && r.bottom <= col.bottom) return c;
        }
        return -1;
    };
    for (auto [pieces, text] : {std::pair{&issue.headerCopies, &spec.header}, std::pair{&issue.bodyCopies, &spec.body}}) {
        const std::vector<int> bounds = Lines(*text);
        // shown sums the heights of the pieces so far and must equal the next piece's sliceTop, so
        // a gap or a repeated line fails. Starting lastColumn at -1 lets the first piece lie in
        // any column.
        int shown = 0, lastColumn = -1;
        for (const auto& piece : *pieces) {
            EXPECT_EQ(piece->sliceTop, shown) << name;
            const int column = columnOf(piece->rect);
            EXPECT_NE(column, -1) << name;
            EXPECT_GE(column, lastColumn) << name;
            lastColumn = column;
            // A piece shows whole lines.
            shown += piece->rect.Height();
            // A height past the end of the text has no bound to match and is left to the check of
            // the total below.
            if (shown <= bounds.back()) {
                EXPECT_NE(std::find(bounds.begin(), bounds.end(), shown), bounds.end()) << name;
            }
        }
        // An empty text must show nothing, while a text that is not empty but measures 0 is
        // expected to take one pixel.
        EXPECT_EQ(shown, bounds.back() == 0 && text->empty() ? 0 : std::max(1, bounds.back())) << name;
    }
    std::vector<RECT> taken;
    for (const auto& c : issue.considerations) {
        EXPECT_NE(c->column, -1) << name;
        EXPECT_EQ(columnOf(c->rect), c->column) << name;
        // Comparing with the earlier rects covers each pair once; rects without area cannot
        // overlap.
        for (const RECT& other : taken)
            EXPECT_TRUE(c->rect.IsEmpty() || other.IsEmpty() || c->rect.Cut(other).IsEmpty()) << name;
        taken.push_back(c->rect);
    }
}

TEST(IssueLayoutTest, RandomIssuesEndInOnePageWithEveryPartOnceAndTheSamePlacesEachTime) {
    // The fixed seed repeats the same draws with a given standard library build, so the round
    // number in a message is enough to find a failing issue again.
    std::mt19937 random(20261217);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 300; ++round) {
        const int count = pick(1, 4), height = pick(60, 700);
        IssueSpec spec;
        spec.title = "1*" + std::to_string(pick(1, 80));
        spec.header = pick(0, 2) ? "" : std::to_string(pick(1, 40)) + "*" + std::to_string(pick(1, 40));
        spec.body = std::to_string(pick(1, 40)) + "*" + std::to_string(pick(1, 40));
        spec.footer = pick(0, 1) ? "" : "1*" + std::to_string(pick(1, 60));
        for (int i = pick(0, 12); i > 0; --i) spec.considerations.push_back(pick(1, 200));
        // About half the rounds start at the top. startY may equal the height, which leaves no
        // room in the starting column.
        const int startColumn = pick(0, count - 1), startY = pick(0, 1) ? 0 : pick(0, height);
        const std::string name = "round " + std::to_string(round);

        // Parentheses give count columns of the same height; braces would be read as a list of
        // heights.
        Page page(std::vector<int>(static_cast<std::size_t>(count), height));
        auto issue = MakeIssue(page.columns, spec);
        NumberMeasure measure;
        const Placed first = LayOut(*issue, 3, startColumn, startY, measure);
        EXPECT_GE(first.page, 3) << name;
        ExpectSoundPlacement(*issue, spec, page.columns, name);
        // This run starts from the state the first one left in the issue, so equal results show
        // that old pieces or an old label do not shift the outcome.
        const Placed again = LayOut(*issue, 3, startColumn, startY, measure);
        EXPECT_EQ(again.page, first.page) << name;
        EXPECT_EQ(again.endColumn, first.endColumn) << name;
        EXPECT_EQ(again.endY, first.endY) << name;
        EXPECT_EQ(again.error, first.error) << name;
    }
}

}  // namespace
