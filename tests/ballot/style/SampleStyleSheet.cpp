/*
 * Fills a sheet from the bottom up, from colours through bevels, grids, fonts and texts to votes,
 * issues, the issue group and the ballot style. The order matters because a style holds plain
 * pointers to styles that must already stand in their arrays. The elements are addressed by fixed
 * indexes from 0, so the sheet has to be empty when it comes in. Tests compare against these very
 * values and indexes, so a change here reaches them too.
 */
#include "SampleStyleSheet.h"

#include <memory>
#include <string>

#include "ballot/style/StyleSheet.h"

void BuildSampleStyleSheet(CStyleSheet& sheet) {
    CColorStyleArray& colors = sheet.m_colors;
    // The indexes used below follow this order: 0 white, 1 black, 2 grey, 3 light grey, 4 dark
    // blue and 5 yellow.
    for (COLORREF c : {ColorRef(255, 255, 255), ColorRef(0, 0, 0), ColorRef(128, 128, 128), ColorRef(192, 192, 192),
                       ColorRef(0, 0, 128), ColorRef(255, 255, 0)})
        colors.AddStyle(c);
    auto color = [&](int i) { return colors.GetAt(static_cast<std::uint16_t>(i)); };

    // The first bevel has all five colours. The second lacks the fifth and carries a -1, so that a
    // missing reference and a negative number are both stored.
    sheet.m_bevels.AddStyle(color(1), color(2), color(3), color(0), color(4), 0x46, 15, 4, 4, 2, 1);
    sheet.m_bevels.AddStyle(color(0), color(3), color(2), color(1), nullptr, 0x0C01, 5, 8, 3, -1, 0);
    CBevelStyle* bevel = sheet.m_bevels.GetAt(0);

    // The two groups of four at the end are padding, then margins. The second grid is the one with
    // a bevel and has 0xFFFF as its side band, the largest value a 16-bit word holds. The third
    // has no references at all.
    sheet.m_grids.AddStyle(color(0), color(1), nullptr, 1, 15, 2, 2, 1, 1, 0, {4, 4, 4, 4}, {2, 2, 2, 2});
    sheet.m_grids.AddStyle(color(5), color(4), bevel, 2, 12, 0xFFFF, 6, 0, 0, 3, {8, 6, 8, 6}, {1, 0, 1, 0});
    sheet.m_grids.AddStyle(nullptr, nullptr, nullptr, 3, 0, 0, 0, 0, 1, 0, {}, {});
    CGridStyle* plain = sheet.m_grids.GetAt(0);
    CGridStyle* bevelled = sheet.m_grids.GetAt(1);

    // The fonts cover the ways to give a size: 20 points, 30 percent of the reference width (size
    // -1, mode 2), and a height of 6 pixels taken from the mode itself (size -1, mode 6).
    sheet.m_fonts.AddStyle(color(1), "Arial", 20, 0, 100, true, false, false, false, 0);
    sheet.m_fonts.AddStyle(color(4), "Times New Roman", -1, 2, 30, false, true, true, false, 0);
    sheet.m_fonts.AddStyle(color(2), "Courier New", -1, 6, 100, false, false, false, true, 3);
    CFontStyle* large = sheet.m_fonts.GetAt(0);
    CFontStyle* relative = sheet.m_fonts.GetAt(1);

    sheet.m_texts.AddStyle(plain, large, 5, 0, 1, 0);
    sheet.m_texts.AddStyle(bevelled, relative, 4, 1, 0, 0xBEEF);
    sheet.m_texts.AddStyle(nullptr, sheet.m_fonts.GetAt(2), 9, 0, 0, 0);
    // GetAt takes a 16-bit index, so the cast keeps the calls below free of narrowing.
    auto text = [&](int i) { return sheet.m_texts.GetAt(static_cast<std::uint16_t>(i)); };

    sheet.m_selects.Add(std::make_unique<CSelectStyle>(text(0), text(1), text(2)));
    // The missing middle text checks that an empty slot between two filled ones keeps its place.
    sheet.m_selects.Add(std::make_unique<CSelectStyle>(text(2), nullptr, text(0)));
    CSelectStyle* select = sheet.m_selects.GetAt(0);

    // The first picture has a negative value, the second keeps the defaults of its constructor.
    sheet.m_pictures.Add(std::make_unique<CPicStyle>(7, 12, -40));
    sheet.m_pictures.Add(std::make_unique<CPicStyle>());

    sheet.m_picTexts.Add(std::make_unique<CPicTextStyle>(sheet.m_pictures.GetAt(0), text(0), 3));
    sheet.m_picTexts.Add(std::make_unique<CPicTextStyle>(sheet.m_pictures.GetAt(1), text(1), -1));
    sheet.m_picTexts.Add(std::make_unique<CPicTextStyle>(nullptr, text(2), 0));

    sheet.m_buttons.Add(std::make_unique<CButtonStyle>(sheet.m_picTexts.GetAt(0), sheet.m_picTexts.GetAt(1),
                                                       sheet.m_picTexts.GetAt(2)));
    sheet.m_buttons.Add(std::make_unique<CButtonStyle>(sheet.m_picTexts.GetAt(1), nullptr, nullptr));

    auto voteBox = std::make_unique<CVoteBoxStyle>();
    voteBox->m_select = select;
    // A long mark takes the longer string length form.
    voteBox->m_marks = {" ", std::string(300, 'X'), "\x95"};
    voteBox->m_boxAreaWidth = 64;
    voteBox->m_boxWidth = 40;
    voteBox->m_boxHeight = 36;
    // This differs from the default of 1, which is what a terminal sheet reads back because it
    // does not store the value.
    voteBox->m_checkInValue = 7;
    sheet.m_voteBoxes.Add(std::move(voteBox));

    auto vote = std::make_unique<CVoteStyle>();
    // The select references alternate between elements 0 and 1, so that two neighbouring fields
    // stored in the wrong order would show.
    vote->m_grid = plain;
    vote->m_title = select;
    vote->m_header = sheet.m_selects.GetAt(1);
    vote->m_footer = select;
    vote->m_voteBox = sheet.m_voteBoxes.GetAt(0);
    vote->m_line = sheet.m_selects.GetAt(1);
    vote->m_byLine = select;
    vote->m_separator = sheet.m_selects.GetAt(1);
    sheet.m_votes.Add(std::move(vote));

    // The two issues differ in grid and section header, which makes them distinguishable when the
    // group below refers to one for each case. Both share vote 0, so a change to that vote affects
    // both.
    for (int i = 0; i < 2; ++i) {
        auto issue = std::make_unique<CIssueStyle>();
        issue->m_grid = i == 0 ? bevelled : plain;
        issue->m_title = text(0);
        issue->m_sectionHeader = i == 0 ? text(1) : nullptr;
        issue->m_body = text(2);
        issue->m_footer = text(1);
        issue->m_vote = sheet.m_votes.GetAt(0);
        issue->m_secondGrid = sheet.m_grids.GetAt(2);
        sheet.m_issues.Add(std::move(issue));
    }

    auto group = std::make_unique<CIssueGroupStyle>();
    group->m_firstHeader = text(0);
    group->m_secondHeader = text(1);
    group->m_footer = text(2);
    group->m_withSectionHeader = sheet.m_issues.GetAt(0);
    group->m_withoutSectionHeader = sheet.m_issues.GetAt(1);
    group->m_value = 2;
    sheet.m_issueGroups.Add(std::move(group));

    CBallotStyle& ballot = sheet.m_ballotStyle;
    ballot.m_ballotGrid = plain;
    ballot.m_columnGrid = bevelled;
    ballot.m_lastColumnGrid = sheet.m_grids.GetAt(2);
    ballot.m_headerText = text(0);
    ballot.m_footerText = text(1);
    ballot.m_issueGroup = sheet.m_issueGroups.GetAt(0);
    ballot.m_navigationGrid = bevelled;
    ballot.m_pageText = text(2);
    // Even buttons get style 0 and odd ones style 1, so neighbouring buttons never share a style.
    for (int i = 0; i < kBallotButtonCount; ++i)
        ballot.SetButtonStyle(static_cast<BallotButton>(i), sheet.m_buttons.GetAt(static_cast<std::uint16_t>(i % 2)));
    // SetLayout throws when the values do not fit, so they must suit this screen: 64 + 40 + 96 is
    // 200 of the 768 rows, and 2 columns are well within 1024.
    ballot.SetLayout({64, 40, 2, 96, 1, 0}, QSize(1024, 768));
    ballot.SetPageTextFormat("Seite %d von %d");
    ballot.SetButtonText(BallotButton::Review, {"Review your choices", "", 0});
    ballot.SetCaption(BallotButton::Next, "Next");
    // These two are stored by the check-in variant alone; a terminal sheet reads back 0 for the
    // second.
    ballot.m_checkInValue1 = 5;
    ballot.m_checkInValue2 = -6;
}
