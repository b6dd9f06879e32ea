#pragma once
// A ballot section: the texts above its first issue and below its last, and
// the issue styles its issues take.

#include <cstdint>

#include "platform/Object.h"

class CIssueStyle;
class CIssueStyleArray;
class CTextStyle;
class CTextStyleArray;

class CIssueGroupStyle : public CObject {
    DECLARE_SERIAL(CIssueGroupStyle)
public:
    static constexpr const char* kStyleName = "issue-group";

    CIssueGroupStyle() = default;

    // Stored data: three text and two issue style indexes (i16), a value (i32).
    void SerializeRefs(CArchive& ar, const CTextStyleArray& texts, const CIssueStyleArray& issues,
                       std::uint16_t major, std::uint16_t minor);

    CTextStyle* m_firstHeader = nullptr;
    CTextStyle* m_secondHeader = nullptr;
    CTextStyle* m_footer = nullptr;
    CIssueStyle* m_withSectionHeader = nullptr;
    CIssueStyle* m_withoutSectionHeader = nullptr;
    std::int32_t m_value = 1;  // kept with the sheet, not used in drawing
};
