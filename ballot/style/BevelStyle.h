#pragma once
// A bevelled frame: four shades of edge, a fill colour, the drawing flags,
// the sides that carry it and its widths (the bevel drawing reads them).

#include <cstdint>

#include "platform/Object.h"

class CColorStyle;
class CColorStyleArray;

class CBevelStyle : public CObject {
    DECLARE_SERIAL(CBevelStyle)
public:
    static constexpr const char* kStyleName = "bevel";

    CBevelStyle() = default;
    CBevelStyle(CColorStyle* edge1, CColorStyle* edge2, CColorStyle* edge3, CColorStyle* edge4, CColorStyle* fifth,
                std::int16_t kindFlags, std::int16_t sides, std::int16_t sideWidth, std::int16_t topWidth,
                std::int16_t inset, std::int32_t cornerLines);

    // Stored data: five colour indexes, kind flags, sides, side width, top
    // width, inset (i16 each), corner lines (i32).
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors, std::uint16_t major, std::uint16_t minor);

    CColorStyle* m_edgeColor1 = nullptr;  // shade 3
    CColorStyle* m_edgeColor2 = nullptr;  // shade 2
    CColorStyle* m_edgeColor3 = nullptr;  // shade 1
    CColorStyle* m_edgeColor4 = nullptr;  // shade 0
    CColorStyle* m_fifthColor = nullptr;  // fill strips of flags 0x400 and 0x800
    std::int16_t m_kindFlags = -1;
    std::int16_t m_sides = -1;  // 1 top, 2 bottom, 4 left, 8 right
    std::int16_t m_sideWidth = 0;
    std::int16_t m_topWidth = 0;
    std::int16_t m_inset = 0;
    std::int32_t m_cornerLines = 0;
};
