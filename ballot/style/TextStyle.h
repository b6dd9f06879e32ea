#pragma once
// How a text sits in its element: frame, font, alignment, clipping, wrapping.

#include <cstdint>

#include "platform/Object.h"

class CFontStyle;
class CFontStyleArray;
class CGridStyle;
class CGridStyleArray;

class CTextStyle : public CObject {
    DECLARE_SERIAL(CTextStyle)
public:
    static constexpr const char* kStyleName = "text";

    CTextStyle() = default;
    CTextStyle(CGridStyle* grid, CFontStyle* font, std::uint16_t alignment, std::int32_t clipToText,
               std::int32_t wordWrap, std::uint16_t spareWord);

    // Stored data: grid, font (i16 indexes), alignment (u16), clip to text,
    // word wrap (i32), spare word (u16).
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CFontStyleArray& fonts, std::uint16_t major,
                       std::uint16_t minor);

    CGridStyle* m_grid = nullptr;
    CFontStyle* m_font = nullptr;
    // 1 top left, 2 top centre, 3 top right, 4 middle left, 5 centre,
    // 6 middle right, 7 bottom left, 8 bottom centre, 9 bottom right.
    std::uint16_t m_alignment = 5;
    std::int32_t m_clipToText = 0;
    std::int32_t m_wordWrap = 1;
    std::uint16_t m_spareWord = 0;
};
