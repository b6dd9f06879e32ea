#pragma once
// An issue: its frame, its four texts and the style of its considerations.

#include <cstdint>

#include "platform/Object.h"

class CGridStyle;
class CGridStyleArray;
class CTextStyle;
class CTextStyleArray;
class CVoteStyle;
class CVoteStyleArray;

class CIssueStyle : public CObject {
    DECLARE_SERIAL(CIssueStyle)
public:
    static constexpr const char* kStyleName = "issue";
    // The body text style that sheets written before the body text was
    // stored give every issue.
    static constexpr int kVersion10BodyText = 48;

    CIssueStyle() = default;

    // Stored data: grid, title, section header (i16 indexes); the body text
    // index only when major and minor are both non-zero (else the body text
    // is text style 48); footer, vote, second grid (i16 indexes).
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CTextStyleArray& texts,
                       const CVoteStyleArray& votes, std::uint16_t major, std::uint16_t minor);

    CGridStyle* m_grid = nullptr;
    CTextStyle* m_title = nullptr;
    CTextStyle* m_sectionHeader = nullptr;
    CTextStyle* m_body = nullptr;
    CTextStyle* m_footer = nullptr;
    CVoteStyle* m_vote = nullptr;  // for considerations added without a style
    CGridStyle* m_secondGrid = nullptr;  // kept with the sheet, not drawn
};
