// Writes the template style sheet "layout.sty" of the system folder: the look
// of every ballot until Build Election fits it to an election. The design is
// for a touch screen read at arm's length by every voter: flat, high-contrast
// colours (dark text on white, on light-blue headings and on light buttons: the
// host's rich text is dark), large type, vote boxes that
// are big targets, and states that differ in more than colour (a selected
// choice shows a white X on green, a blocked one greys out both box and text).
//
// Usage: marvessa_layoutgen <output path> terminal|checkin

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ballot/style/StyleSheet.h"
#include "platform/Exception.h"
#include "platform/qt/FontSubstitutions.h"

namespace {

struct Palette {
    CColorStyle* white;
    CColorStyle* black;
    CColorStyle* navy;        // headings and the selected button face
    CColorStyle* page;        // the page behind the issues
    CColorStyle* green;       // a selected vote box
    CColorStyle* greenTint;   // the row of a selected choice
    CColorStyle* blockedFill; // a blocked vote box and row
    CColorStyle* blockedInk;  // text that cannot be chosen
    CColorStyle* blue;        // the raised edge of a button
    CColorStyle* buttonFace;  // a button, light under the host's dark caption
    CColorStyle* pressedFace; // a pressed button
    CColorStyle* frame;       // frames and separators
    CColorStyle* sectionFill; // section headers
    CColorStyle* disabledFace;
};

CGridStyle::Edges Pad(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom) {
    return {left, top, right, bottom};
}

void BuildTemplate(CStyleSheet& sheet) {
    auto color = [&](unsigned r, unsigned g, unsigned b) { return sheet.m_colors.GetAt(sheet.m_colors.AddStyle(ColorRef(r, g, b))); };
    Palette p{};
    p.white = color(255, 255, 255);
    p.black = color(0, 0, 0);
    p.navy = color(11, 42, 91);
    p.page = color(237, 239, 242);
    p.green = color(0, 112, 74);
    p.greenTint = color(223, 242, 232);
    p.blockedFill = color(200, 200, 200);
    p.blockedInk = color(80, 80, 80);
    p.blue = color(31, 95, 173);
    p.buttonFace = color(200, 220, 245);
    p.pressedFace = color(150, 185, 230);
    p.frame = color(51, 51, 51);
    p.sectionFill = color(220, 230, 245);
    p.disabledFace = color(213, 218, 223);

    // A raised face for buttons: one ring (0x02: drawn, its shades swapped),
    // white on the upper and left sides and navy on the lower and right (0x04).
    CBevelStyle* raised = sheet.m_bevels.GetAt(
        sheet.m_bevels.AddStyle(p.black, p.navy, p.sectionFill, p.white, p.blue, 0x02 | 0x04, 15, 3, 3, 0, 0));

    auto grid = [&](CColorStyle* background, CColorStyle* foreground, std::uint16_t kind, std::uint16_t sides,
                    std::uint16_t band, CGridStyle::Edges padding, CGridStyle::Edges margins = {0, 0, 0, 0},
                    CBevelStyle* bevel = nullptr) {
        return sheet.m_grids.GetAt(sheet.m_grids.AddStyle(background, foreground, bevel, kind, sides, band, band, 0, 1,
                                                          0, padding, margins));
    };
    constexpr std::uint16_t kPlain = CGridStyle::kPlainBands, kNone = 0;
    CGridStyle* ballotGrid = grid(p.page, p.page, kNone, 0, 0, Pad(8, 8, 8, 8));
    CGridStyle* columnGrid = grid(p.page, p.frame, kPlain, 8, 2, Pad(6, 0, 10, 0));
    CGridStyle* lastColumnGrid = grid(p.page, p.page, kNone, 0, 0, Pad(10, 0, 6, 0));
    // Headings carry the host's rich text, whose colour is the text's own (as a
    // rule dark), so they sit on a light fill with a navy rule beneath.
    CGridStyle* headerGrid = grid(p.sectionFill, p.navy, kPlain, 2, 4, Pad(16, 10, 16, 10), Pad(0, 0, 0, 8));
    CGridStyle* footerGrid = grid(p.page, p.frame, kPlain, 1, 2, Pad(12, 8, 12, 8));
    CGridStyle* issueGrid = grid(p.white, p.black, kPlain, 15, 3, Pad(0, 0, 0, 0), Pad(0, 0, 0, 14));
    CGridStyle* titleGrid = grid(p.sectionFill, p.navy, kPlain, 2, 3, Pad(12, 10, 12, 10));
    CGridStyle* sectionGrid = grid(p.sectionFill, p.navy, kPlain, 2, 3, Pad(12, 10, 12, 10), Pad(0, 0, 0, 6));
    CGridStyle* bodyGrid = grid(p.white, p.white, kNone, 0, 0, Pad(12, 8, 12, 8));
    // A choice's row has no padding of its own: its texts carry it, so a
    // selected or blocked row is filled over its whole height.
    CGridStyle* choiceGrid = grid(p.white, p.frame, kPlain, 1, 1, Pad(0, 0, 0, 0));
    CGridStyle* choiceSelectedGrid = grid(p.greenTint, p.greenTint, kNone, 0, 0, Pad(10, 2, 10, 2));
    CGridStyle* choiceBlockedGrid = grid(p.blockedFill, p.blockedFill, kNone, 0, 0, Pad(10, 2, 10, 2));
    CGridStyle* plainTextGrid = grid(p.white, p.white, kNone, 0, 0, Pad(10, 2, 10, 2));
    CGridStyle* boxGrid = grid(p.white, p.black, kPlain, 15, 3, Pad(0, 0, 0, 0));
    CGridStyle* boxSelectedGrid = grid(p.green, p.black, kPlain, 15, 3, Pad(0, 0, 0, 0));
    CGridStyle* boxBlockedGrid = grid(p.blockedFill, p.blockedInk, kPlain, 15, 3, Pad(0, 0, 0, 0));
    // The bar inside a column stacks the page number over the two buttons:
    // paddings small enough that a caption keeps its whole height.
    CGridStyle* navigationGrid = grid(p.page, p.frame, kPlain, 1, 2, Pad(8, 4, 8, 4));
    CGridStyle* buttonUpGrid =
        grid(p.buttonFace, p.blue, CGridStyle::kBevelled, 15, 3, Pad(12, 2, 12, 2), {0, 0, 0, 0}, raised);
    CGridStyle* buttonDownGrid = grid(p.pressedFace, p.black, kPlain, 15, 3, Pad(12, 2, 12, 2));
    CGridStyle* buttonOffGrid = grid(p.disabledFace, p.blockedInk, kPlain, 15, 3, Pad(12, 2, 12, 2));
    CGridStyle* pageTextGrid = grid(p.page, p.page, kNone, 0, 0, Pad(4, 4, 4, 4));
    CGridStyle* separatorGrid = grid(p.white, p.white, kNone, 0, 0, Pad(0, 2, 0, 2));
    // A choice's title holds its plain name in the election's first language
    // (what reports and uploads read); the voter reads the choice's own lines,
    // in the voter's language and with the party. The title is given no room
    // on the row, in the row's colour of each state, so no name shows twice.
    constexpr std::uint16_t kNoRoom = 0x7FFF;
    CGridStyle* unshownGrid = grid(p.white, p.white, kNone, 0, 0, Pad(0, 0, kNoRoom, 0));
    CGridStyle* unshownSelectedGrid = grid(p.greenTint, p.greenTint, kNone, 0, 0, Pad(0, 0, kNoRoom, 0));
    CGridStyle* unshownBlockedGrid = grid(p.blockedFill, p.blockedFill, kNone, 0, 0, Pad(0, 0, kNoRoom, 0));

    auto font = [&](CColorStyle* ink, std::int16_t points, bool bold, bool italic = false) {
        return sheet.m_fonts.GetAt(sheet.m_fonts.AddStyle(ink, "Arial", points, 0, 100, bold, italic, false, false, 0));
    };
    CFontStyle* headerFont = font(p.navy, 28, true);
    CFontStyle* footerFont = font(p.black, 16, false);
    CFontStyle* titleFont = font(p.navy, 22, true);
    CFontStyle* sectionFont = font(p.navy, 22, true);
    CFontStyle* bodyFont = font(p.black, 18, false);
    CFontStyle* choiceFont = font(p.black, 20, true);
    CFontStyle* choiceBlockedFont = font(p.blockedInk, 20, false);
    CFontStyle* byLineFont = font(p.black, 16, false, true);
    CFontStyle* byLineBlockedFont = font(p.blockedInk, 16, false, true);
    // The mark fills the box without touching its frame.
    CFontStyle* markFont = font(p.black, 22, true);
    CFontStyle* markSelectedFont = font(p.white, 22, true);
    CFontStyle* markBlockedFont = font(p.blockedInk, 22, true);
    CFontStyle* buttonFont = font(p.black, 20, true);
    CFontStyle* buttonOffFont = font(p.blockedInk, 20, true);
    CFontStyle* pageFont = font(p.black, 18, true);

    enum : std::uint16_t { kTopLeft = 1, kCentre = 5, kMiddleLeft = 4 };
    auto text = [&](CGridStyle* frame, CFontStyle* typeface, std::uint16_t alignment) {
        return sheet.m_texts.GetAt(sheet.m_texts.AddStyle(frame, typeface, alignment, 0, 1, 0));
    };
    CTextStyle* headerText = text(headerGrid, headerFont, kCentre);
    CTextStyle* footerText = text(footerGrid, footerFont, kCentre);
    CTextStyle* titleText = text(titleGrid, titleFont, kMiddleLeft);
    CTextStyle* sectionText = text(sectionGrid, sectionFont, kMiddleLeft);
    CTextStyle* bodyText = text(bodyGrid, bodyFont, kTopLeft);
    CTextStyle* issueFooterText = text(bodyGrid, footerFont, kTopLeft);
    CTextStyle* choiceText = text(plainTextGrid, choiceFont, kMiddleLeft);
    CTextStyle* choiceSelectedText = text(choiceSelectedGrid, choiceFont, kMiddleLeft);
    CTextStyle* choiceBlockedText = text(choiceBlockedGrid, choiceBlockedFont, kMiddleLeft);
    CTextStyle* byLineText = text(plainTextGrid, byLineFont, kMiddleLeft);
    CTextStyle* byLineSelectedText = text(choiceSelectedGrid, byLineFont, kMiddleLeft);
    CTextStyle* byLineBlockedText = text(choiceBlockedGrid, byLineBlockedFont, kMiddleLeft);
    CTextStyle* markText = text(boxGrid, markFont, kCentre);
    CTextStyle* markSelectedText = text(boxSelectedGrid, markSelectedFont, kCentre);
    CTextStyle* markBlockedText = text(boxBlockedGrid, markBlockedFont, kCentre);
    CTextStyle* separatorText = text(separatorGrid, footerFont, kCentre);
    CTextStyle* buttonText = text(buttonUpGrid, buttonFont, kCentre);
    CTextStyle* buttonDownText = text(buttonDownGrid, buttonFont, kCentre);
    CTextStyle* buttonOffText = text(buttonOffGrid, buttonOffFont, kCentre);
    CTextStyle* pageText = text(pageTextGrid, pageFont, kCentre);
    CTextStyle* unshownText = text(unshownGrid, choiceFont, kMiddleLeft);
    CTextStyle* unshownSelectedText = text(unshownSelectedGrid, choiceFont, kMiddleLeft);
    CTextStyle* unshownBlockedText = text(unshownBlockedGrid, choiceBlockedFont, kMiddleLeft);

    auto select = [&](CTextStyle* normal, CTextStyle* selected, CTextStyle* blocked) {
        sheet.m_selects.Add(std::make_unique<CSelectStyle>(normal, selected, blocked));
        return sheet.m_selects.GetAt(static_cast<std::uint16_t>(sheet.m_selects.GetSize() - 1));
    };
    CSelectStyle* choiceStates = select(choiceText, choiceSelectedText, choiceBlockedText);
    CSelectStyle* byLineStates = select(byLineText, byLineSelectedText, byLineBlockedText);
    CSelectStyle* markStates = select(markText, markSelectedText, markBlockedText);
    CSelectStyle* separatorStates = select(separatorText, separatorText, separatorText);
    CSelectStyle* unshownStates = select(unshownText, unshownSelectedText, unshownBlockedText);

    sheet.m_pictures.Add(std::make_unique<CPicStyle>());
    CPicStyle* picture = sheet.m_pictures.GetAt(0);
    auto face = [&](CTextStyle* t) {
        sheet.m_picTexts.Add(std::make_unique<CPicTextStyle>(picture, t, 0));
        return sheet.m_picTexts.GetAt(static_cast<std::uint16_t>(sheet.m_picTexts.GetSize() - 1));
    };
    CPicTextStyle* up = face(buttonText);
    CPicTextStyle* pressed = face(buttonDownText);
    CPicTextStyle* off = face(buttonOffText);
    sheet.m_buttons.Add(std::make_unique<CButtonStyle>(up, pressed, off));
    CButtonStyle* button = sheet.m_buttons.GetAt(0);

    auto box = std::make_unique<CVoteBoxStyle>();
    box->m_select = markStates;
    box->m_marks = {"", "X", ""};
    // A target a fingertip finds: the sample elections' scale of 0.75, at
    // which their texts fit the terminal's screens, makes the box 44 pixels.
    box->m_boxAreaWidth = 76;
    box->m_boxWidth = 58;
    box->m_boxHeight = 58;
    box->m_checkInValue = 1;
    sheet.m_voteBoxes.Add(std::move(box));

    auto vote = std::make_unique<CVoteStyle>();
    vote->m_grid = choiceGrid;
    vote->m_title = unshownStates;
    vote->m_header = choiceStates;
    vote->m_footer = byLineStates;
    vote->m_voteBox = sheet.m_voteBoxes.GetAt(0);
    vote->m_line = choiceStates;
    vote->m_byLine = byLineStates;
    vote->m_separator = separatorStates;
    sheet.m_votes.Add(std::move(vote));

    for (CTextStyle* section : {sectionText, titleText}) {
        auto issue = std::make_unique<CIssueStyle>();
        issue->m_grid = issueGrid;
        issue->m_title = titleText;
        issue->m_sectionHeader = section;
        issue->m_body = bodyText;
        issue->m_footer = issueFooterText;
        issue->m_vote = sheet.m_votes.GetAt(0);
        issue->m_secondGrid = issueGrid;
        sheet.m_issues.Add(std::move(issue));
    }
    auto group = std::make_unique<CIssueGroupStyle>();
    group->m_firstHeader = sectionText;
    group->m_secondHeader = sectionText;
    group->m_footer = issueFooterText;
    group->m_withSectionHeader = sheet.m_issues.GetAt(0);
    group->m_withoutSectionHeader = sheet.m_issues.GetAt(1);
    sheet.m_issueGroups.Add(std::move(group));

    CBallotStyle& ballot = sheet.m_ballotStyle;
    ballot.m_ballotGrid = ballotGrid;
    ballot.m_columnGrid = columnGrid;
    ballot.m_lastColumnGrid = lastColumnGrid;
    ballot.m_headerText = headerText;
    ballot.m_footerText = footerText;
    ballot.m_issueGroup = sheet.m_issueGroups.GetAt(0);
    ballot.m_navigationGrid = navigationGrid;
    ballot.m_pageText = pageText;
    for (int i = 0; i < kBallotButtonCount; ++i)
        ballot.SetButtonStyle(static_cast<BallotButton>(i), button);
    CBallotLayoutValues layout;
    layout.headerHeight = 70;
    layout.footerHeight = 40;
    layout.columns = 2;
    layout.navigationHeight = 96;
    layout.navigationPosition = 3;
    layout.barInColumn = 1;
    ballot.SetLayout(layout, QSize(1024, 768));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[2]) != "terminal" && std::string(argv[2]) != "checkin")) {
        std::fprintf(stderr, "usage: %s <output path> terminal|checkin\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallFontSubstitutions();
    QGuiApplication app(argc, argv);
    try {
        CStyleSheet sheet(std::string(argv[2]) == "checkin" ? ProgramVariant::CheckIn : ProgramVariant::Terminal);
        BuildTemplate(sheet);
        sheet.Save(argv[1]);
    } catch (const CException& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.GetMessage().c_str());
        return 1;
    }
    return 0;
}
