/*
 * Holds the ballot's layout numbers, captions and page-number pattern, with pointers to styles
 * that live in the style sheet's arrays. Layout values reach m_layout either through SetLayout,
 * which checks them against the screen, or through SerializeRefs, which checks just the column
 * count. SerializeRefs both writes and reads, so the order of its calls is the stored format. The
 * button methods share ButtonSlot to turn a button into an array index.
 */
#include "ballot/style/BallotStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"
#include "election/util/APPException.h"
#include "election/util/HostPattern.h"

IMPLEMENT_SERIAL(CBallotStyle, 1)

namespace {

// A negative value becomes a very large std::size_t, so the one comparison catches both ends of
// the range.
std::size_t ButtonSlot(BallotButton button) {
    const auto slot = static_cast<std::size_t>(button);
    if (slot >= kBallotButtonCount)
        ThrowInternalError();
    return slot;
}

}  // namespace

// The entries must stay in the order of BallotButton, because its values index this array.
CBallotStyle::CBallotStyle()
    : m_buttonTexts{{
          {"Next Page", "NextPagePic.ICO", 1},
          {"Previous Page", "PrevPagePic.ICO", 1},
          {"Done Voting", "FinishPic.ICO", 1},
          {"Start", "ProceedPic.ICO", 1},
          {"Review", "ReviewPic.ICO", 1},
          {"Record", "RecordPic.ICO", 1},
      }} {}

// Returns the first problem found. The limits themselves are allowed: three heights that add up to
// exactly the screen's height pass.
std::string CBallotStyle::CheckLayout(const CBallotLayoutValues& layout, const QSize& screen) {
    if (layout.columns < 1)
        return "The ballot has no column.";
    // The width is divided among the columns, so 1025 columns on 1024 pixels would each be 0 wide.
    if (layout.columns > screen.width())
        return "The ballot has " + std::to_string(layout.columns) + " columns, more than the screen's " +
               std::to_string(screen.width()) + " pixels can hold.";
    // Added as int: three 16-bit heights can reach 196605, which a 16-bit sum would wrap.
    const int heights = layout.headerHeight + layout.footerHeight + layout.navigationHeight;
    if (heights > screen.height())
        return "The ballot's header, footer and navigation bar are " + std::to_string(heights) +
               " pixels high together, more than the screen's " + std::to_string(screen.height()) + ".";
    // The value is unsigned, so the upper bound is the one test needed.
    if (layout.navigationPosition > 3)
        return "The ballot's navigation bar position " + std::to_string(layout.navigationPosition) +
               " is none of 0 to 3.";
    // Any other flag would give the bar no height: no page turn, no finish.
    if (layout.barInColumn > 1)
        return "The ballot's navigation bar flag " + std::to_string(layout.barInColumn) + " is neither 0 nor 1.";
    return {};
}

void CBallotStyle::SetLayout(const CBallotLayoutValues& layout, const QSize& screen) {
    // The check comes before the assignment, so a refused layout leaves the old one in place.
    const std::string problem = CheckLayout(layout, screen);
    if (!problem.empty())
        throw CAPPException("The ballot layout of the election cannot be used. " + problem);
    m_layout = layout;
}

std::string CBallotStyle::ExpandPageNumberPattern(const std::string& pattern, int page, int count) {
    std::string text;
    // Page 2 of 5 with the default pattern gives "Page 2 of 5"; the page must come before the
    // count.
    if (ExpandHostPattern(pattern, {static_cast<long long>(page), static_cast<long long>(count)}, text))
        return text;
    // Not a pattern the page number may have: show the default one.
    return pattern == kDefaultPageTextFormat ? std::string()
                                             : ExpandPageNumberPattern(kDefaultPageTextFormat, page, count);
}

std::string CBallotStyle::FormatPageText(int page, int count) const {
    return ExpandPageNumberPattern(m_pageTextFormat, page, count);
}

const CBallotButtonText& CBallotStyle::GetButtonText(BallotButton button) const {
    return m_buttonTexts[ButtonSlot(button)];
}

void CBallotStyle::SetCaption(BallotButton button, const std::string& caption) {
    // The icon and the show flag stay as they are; SetButtonText replaces all three.
    m_buttonTexts[ButtonSlot(button)].caption = caption;
}

void CBallotStyle::SetButtonText(BallotButton button, const CBallotButtonText& text) {
    m_buttonTexts[ButtonSlot(button)] = text;
}

// Null until a style is set, and again after ClearReferences.
CButtonStyle* CBallotStyle::GetButtonStyle(BallotButton button) const {
    return m_buttonStyles[ButtonSlot(button)];
}

void CBallotStyle::SetButtonStyle(BallotButton button, CButtonStyle* style) {
    m_buttonStyles[ButtonSlot(button)] = style;
}

// Drops the pointers without deleting anything, since the styles belong to the arrays. Any
// reference member added to the class must be cleared here too, or it would dangle once the arrays
// are emptied.
void CBallotStyle::ClearReferences() {
    m_ballotGrid = m_columnGrid = m_lastColumnGrid = m_navigationGrid = nullptr;
    m_headerText = m_footerText = m_pageText = nullptr;
    m_issueGroup = nullptr;
    m_buttonStyles.fill(nullptr);
}

void CBallotStyle::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CTextStyleArray& texts,
                                 const CButtonStyleArray& buttons, const CIssueGroupStyleArray& groups,
                                 ProgramVariant variant) {
    using namespace stylefield;
    if (ar.IsStoring()) {
        ar.WriteWord(1);
        ar.WriteWord(0);
    } else {
        // Both words are read and dropped to bring the archive to the first reference.
        ar.ReadWord();
        ar.ReadWord();
    }
    // References are stored as indexes, so the arrays must already be filled when reading. The
    // navigation grid comes after the issue group, apart from the other grids, and moving it would
    // shift what follows.
    SerializeReference(ar, grids, m_ballotGrid);
    SerializeReference(ar, grids, m_columnGrid);
    SerializeReference(ar, grids, m_lastColumnGrid);
    SerializeReference(ar, texts, m_headerText);
    SerializeReference(ar, texts, m_footerText);
    SerializeReference(ar, groups, m_issueGroup);
    SerializeReference(ar, grids, m_navigationGrid);
    SerializeReference(ar, texts, m_pageText);
    for (CButtonStyle*& style : m_buttonStyles)
        SerializeReference(ar, buttons, style);

    // Read into a copy, so data without a column throws before m_layout changes. The references
    // read above have been replaced by then.
    CBallotLayoutValues layout = m_layout;
    SerializeField(ar, layout.headerHeight);
    SerializeField(ar, layout.footerHeight);
    SerializeField(ar, layout.columns);
    SerializeField(ar, layout.navigationHeight);
    SerializeField(ar, layout.navigationPosition);
    SerializeField(ar, layout.barInColumn);
    // The layout divides the width among the columns.
    if (ar.IsLoading() && layout.columns < 1)
        ar.ThrowBadFormat("The ballot style has no column.");
    m_layout = layout;

    SerializeField(ar, m_pageTextFormat);
    for (CBallotButtonText& text : m_buttonTexts) {
        SerializeField(ar, text.caption);
        SerializeField(ar, text.icon);
        SerializeField(ar, text.show);
    }
    // Writer and reader must pass the same variant: these two values add eight bytes that another
    // variant neither writes nor reads.
    if (variant == ProgramVariant::CheckIn) {
        SerializeField(ar, m_checkInValue1);
        SerializeField(ar, m_checkInValue2);
    }
}
