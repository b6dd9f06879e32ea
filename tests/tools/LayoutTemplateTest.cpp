#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ballot/style/StyleSheet.h"

namespace fs = std::filesystem;

namespace {

// Relative luminance and contrast ratio of two colours (0x00BBGGRR).
double Luminance(COLORREF color) {
    auto channel = [](unsigned value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color & 0xFF) + 0.7152 * channel((color >> 8) & 0xFF) + 0.0722 * channel((color >> 16) & 0xFF);
}

double Contrast(COLORREF a, COLORREF b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF Background(const CTextStyle* text) {
    return text->m_grid && text->m_grid->m_background ? text->m_grid->m_background->GetColor() : 0x00FFFFFF;
}

}  // namespace

// The installed template is the look of every ballot: it must load in each
// program, reach the vote box Build Election scales, and stay readable.
TEST(LayoutTemplate, EveryTextIsLargeAndHighContrastAndTheVoteStatesDiffer) {
    for (ProgramVariant variant : {ProgramVariant::Terminal, ProgramVariant::CheckIn}) {
        SCOPED_TRACE(variant == ProgramVariant::Terminal ? "terminal" : "check-in");
        const fs::path system = fs::path(MARVESSA_BINARY_DIR) / "system";
        CStyleSheet sheet(variant);
        sheet.Load((variant == ProgramVariant::Terminal ? system : system / "checkin") / "layout.sty");

        for (int i = 0; i < sheet.m_texts.GetSize(); ++i) {
            SCOPED_TRACE(i);
            const CTextStyle* text = sheet.m_texts.GetAt(static_cast<std::uint16_t>(i));
            ASSERT_NE(text->m_font, nullptr);
            ASSERT_NE(text->m_font->m_color, nullptr);
            EXPECT_GE(text->m_font->m_size, 16);
            EXPECT_GE(Contrast(text->m_font->m_color->GetColor(), Background(text)), 4.5);
        }

        // The host's rich text (headings, choices, button captions) brings
        // its own dark colour: every fill it is drawn on keeps 4.5:1 with
        // black. Only the vote box marks are the sheet's own labels.
        const CVoteBoxStyle* box = sheet.m_ballotStyle.m_issueGroup->m_withSectionHeader->m_vote->m_voteBox;
        for (int i = 0; i < sheet.m_texts.GetSize(); ++i) {
            const CTextStyle* text = sheet.m_texts.GetAt(static_cast<std::uint16_t>(i));
            const CSelectStyle* marks = box->m_select;
            if (text == marks->m_normal || text == marks->m_selected || text == marks->m_disabled) continue;
            EXPECT_GE(Contrast(0x000000, Background(text)), 4.5) << "text style " << i;
        }

        const CBallotStyle& ballot = sheet.m_ballotStyle;
        ASSERT_NE(ballot.m_issueGroup, nullptr);
        for (const CIssueStyle* issue : {ballot.m_issueGroup->m_withSectionHeader, ballot.m_issueGroup->m_withoutSectionHeader}) {
            ASSERT_NE(issue, nullptr);
            ASSERT_NE(issue->m_vote, nullptr);
            const CVoteBoxStyle* box = issue->m_vote->m_voteBox;
            ASSERT_NE(box, nullptr);
            EXPECT_GE(box->m_boxWidth, 40);  // a fingertip's target
            EXPECT_GE(box->m_boxHeight, 40);
            EXPECT_GT(box->m_boxAreaWidth, box->m_boxWidth);
            // Unmarked, selected and blocked boxes differ in fill and in mark.
            const CSelectStyle* states = box->m_select;
            ASSERT_NE(states, nullptr);
            const COLORREF normal = Background(states->m_normal), selected = Background(states->m_selected),
                           blocked = Background(states->m_disabled);
            EXPECT_NE(normal, selected);
            EXPECT_NE(normal, blocked);
            EXPECT_NE(selected, blocked);
            EXPECT_NE(box->GetMark(1), box->GetMark(0));
            // A choice's own text shows the state as well, not the box alone.
            const CSelectStyle* choice = issue->m_vote->m_title;
            ASSERT_NE(choice, nullptr);
            EXPECT_NE(Background(choice->m_normal), Background(choice->m_selected));
            EXPECT_NE(choice->m_normal->m_font->m_color->GetColor(), choice->m_disabled->m_font->m_color->GetColor());
        }
        for (int i = 0; i < kBallotButtonCount; ++i)
            EXPECT_NE(ballot.GetButtonStyle(static_cast<BallotButton>(i)), nullptr);
    }
}
