#pragma once
// The ballot as a whole: its frames, header and footer, columns, navigation
// bar, default section style, the six navigation and command buttons with
// their captions, and the page-number text. The last thing in a style sheet.

#include <QSize>
#include <array>
#include <cstdint>
#include <string>

#include "election/util/ProgramVariant.h"
#include "platform/Object.h"

class CButtonStyle;
class CButtonStyleArray;
class CGridStyle;
class CGridStyleArray;
class CIssueGroupStyle;
class CIssueGroupStyleArray;
class CTextStyle;
class CTextStyleArray;

enum class BallotButton { Next, Previous, Done, Start, Review, Record };
constexpr int kBallotButtonCount = 6;

// Caption, icon file name and show flag of one ballot button.
struct CBallotButtonText {
    std::string caption;
    std::string icon;
    std::int32_t show = 1;
};

// The six layout values: heights in pixels, columns per page, where the
// navigation bar stands (0 top of the first column, 1 top of the last, 2
// bottom of the first, 3 bottom of the last) and whether it sits inside a
// column (1) or across the page (0).
struct CBallotLayoutValues {
    std::uint16_t headerHeight = 50;
    std::uint16_t footerHeight = 30;
    std::uint16_t columns = 3;
    std::uint16_t navigationHeight = 80;
    std::uint16_t navigationPosition = 3;
    std::uint16_t barInColumn = 1;
};

class CBallotStyle : public CObject {
    DECLARE_SERIAL(CBallotStyle)
public:
    static constexpr const char* kDefaultPageTextFormat = "Page %d of %d";

    CBallotStyle();

    const CBallotLayoutValues& GetLayout() const { return m_layout; }
    std::uint16_t GetHeaderHeight() const { return m_layout.headerHeight; }
    std::uint16_t GetFooterHeight() const { return m_layout.footerHeight; }
    std::uint16_t GetColumns() const { return m_layout.columns; }
    std::uint16_t GetNavigationHeight() const { return m_layout.navigationHeight; }
    std::uint16_t GetNavigationPosition() const { return m_layout.navigationPosition; }
    std::uint16_t GetBarInColumn() const { return m_layout.barInColumn; }
    // Takes layout values from the election after checking them against the
    // screen: at least one column and no more than the screen is wide, the
    // header, footer and navigation bar together no taller than the screen,
    // a navigation position of 0 to 3. Values that fail raise CAPPException
    // and leave the style as it was.
    void SetLayout(const CBallotLayoutValues& layout, const QSize& screen);
    // The reason layout cannot be used on screen, or "" when it can.
    static std::string CheckLayout(const CBallotLayoutValues& layout, const QSize& screen);

    // The page-number pattern as stored (it comes from the election's screen
    // texts and is never used as a printf format).
    const std::string& GetPageTextFormat() const { return m_pageTextFormat; }
    void SetPageTextFormat(const std::string& format) { m_pageTextFormat = format; }
    // The page-number text: the pattern with its %d conversions filled with
    // page and then count ("%%" gives "%"). A pattern with any other
    // conversion, or more than two, is not used; the default pattern is.
    std::string FormatPageText(int page, int count) const;
    static std::string ExpandPageNumberPattern(const std::string& pattern, int page, int count);

    const CBallotButtonText& GetButtonText(BallotButton button) const;
    void SetCaption(BallotButton button, const std::string& caption);
    void SetButtonText(BallotButton button, const CBallotButtonText& text);
    CButtonStyle* GetButtonStyle(BallotButton button) const;
    void SetButtonStyle(BallotButton button, CButtonStyle* style);

    // Forgets every reference (the arrays they point into are emptied);
    // the values stay.
    void ClearReferences();

    // Stored data: words 1, 0 (ignored when read); fourteen i16 indexes
    // (ballot, column and last-column grids; header and footer texts; issue
    // group; navigation grid; page text; the six buttons); the six layout
    // values (u16); the page-number pattern; for each button caption, icon
    // (strings) and show flag (i32); in the check-in station two more i32.
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CTextStyleArray& texts,
                       const CButtonStyleArray& buttons, const CIssueGroupStyleArray& groups, ProgramVariant variant);

    CGridStyle* m_ballotGrid = nullptr;
    CGridStyle* m_columnGrid = nullptr;      // every column but the last
    CGridStyle* m_lastColumnGrid = nullptr;
    CTextStyle* m_headerText = nullptr;
    CTextStyle* m_footerText = nullptr;
    CIssueGroupStyle* m_issueGroup = nullptr;  // the ballot's sections
    CGridStyle* m_navigationGrid = nullptr;
    CTextStyle* m_pageText = nullptr;
    // Stored only by the check-in station, which uses them nowhere else.
    std::int32_t m_checkInValue1 = 0;
    std::int32_t m_checkInValue2 = 0;

private:
    CBallotLayoutValues m_layout;
    std::string m_pageTextFormat = kDefaultPageTextFormat;
    std::array<CButtonStyle*, kBallotButtonCount> m_buttonStyles{};
    std::array<CBallotButtonText, kBallotButtonCount> m_buttonTexts;
};
