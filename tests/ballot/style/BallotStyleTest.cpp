/*
 * Checks the two settings of a ballot style that arrive from outside and must be validated before
 * use: the page number pattern and the screen layout. A pattern that reads anything but at most
 * two plain integers gives way to the default when text is formatted, yet stays stored as it was
 * given. A layout is first judged by CheckLayout, whose text names the problem, and SetLayout then
 * throws with that same text and leaves the style as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "ballot/style/BallotStyle.h"
#include "election/util/APPException.h"

TEST(BallotStyleTest, PageNumberPatternsOnlyTakeTwoIntegers) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"Page %d of %d", "Page 2 of 7"},
        {"Seite %d von %d", "Seite 2 von 7"},
        {"%d/%d", "2/7"},
        {"Page %d", "Page 2"},
        {"100%% done: %d", "100% done: 2"},
        {"", ""},
        {"Ballot", "Ballot"},
        // Anything printf would read more from than two integers falls back.
        {"%s of %d", "Page 2 of 7"},
        {"%n%d", "Page 2 of 7"},
        {"%d %d %d", "Page 2 of 7"},
        {"%x of %d", "Page 2 of 7"},
        {"%5d of %d", "Page 2 of 7"},
        {"Page %", "Page 2 of 7"},
        {"%ld", "Page 2 of 7"},
    };
    // The new style starts with the default pattern, so its text is also what each falling-back
    // case below must give.
    CBallotStyle style;
    EXPECT_EQ(style.FormatPageText(2, 7), "Page 2 of 7");
    for (const Case& c : cases) {
        // One style serves all the cases, so each call has to replace the pattern of the case
        // before it, refused or not.
        style.SetPageTextFormat(c.pattern);
        EXPECT_EQ(style.FormatPageText(2, 7), c.text) << c.pattern;
        // The pattern is kept as given, so the sheet writes it back unchanged.
        EXPECT_EQ(style.GetPageTextFormat(), c.pattern);
    }
}

TEST(BallotStyleTest, LayoutValuesAreCheckedAgainstTheScreen) {
    const QSize screen(1024, 768);
    struct Case {
        CBallotLayoutValues layout;
        const char* problem;  // "" when the layout is taken
    };
    // The values are header height, footer height, columns, navigation height, navigation position
    // and the bar-in-column flag. The three heights together may fill the screen but not exceed
    // it: 300 + 300 + 168 is exactly 768 and is taken, while 400 + 300 + 69 is 769 and is refused.
    // Columns may go up to the width, so 1024 passes and 1025 does not.
    const Case cases[] = {
        {{50, 30, 3, 80, 3, 1}, ""},
        {{0, 0, 1, 0, 0, 0}, ""},
        {{300, 300, 1024, 168, 0, 0}, ""},
        {{50, 30, 3, 80, 3, 7}, "flag 7"},
        {{50, 30, 0, 80, 3, 1}, "no column"},
        {{50, 30, 1025, 80, 3, 1}, "1025 columns"},
        {{400, 300, 3, 69, 3, 1}, "769 pixels"},
        {{0, 0, 3, 0xFFFF, 3, 1}, "65535 pixels"},
        {{50, 30, 3, 80, 4, 1}, "position 4"},
    };
    for (const Case& c : cases) {
        CBallotStyle style;
        const std::string problem = CBallotStyle::CheckLayout(c.layout, screen);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
            style.SetLayout(c.layout, screen);
            EXPECT_EQ(style.GetColumns(), c.layout.columns);
            EXPECT_EQ(style.GetBarInColumn(), c.layout.barInColumn);
            continue;
        }
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        try {
            style.SetLayout(c.layout, screen);
            ADD_FAILURE() << "took " << c.problem;
        } catch (const CAPPException& e) {
            EXPECT_EQ(e.GetMessage(), "The ballot layout of the election cannot be used. " + problem);
        }
        // The style is new for each case, so these are the defaults that a refused layout must
        // leave in place.
        EXPECT_EQ(style.GetColumns(), 3);
        EXPECT_EQ(style.GetNavigationHeight(), 80);
    }
}
