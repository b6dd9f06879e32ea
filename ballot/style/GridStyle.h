#pragma once
// The frame and margins of a display element: background and band colours,
// plain bands or a bevel, outline, margins and inner padding.

#include <QBrush>
#include <array>
#include <cstdint>

#include "platform/Object.h"

class CBevelStyle;
class CBevelStyleArray;
class CColorStyle;
class CColorStyleArray;

class CGridStyle : public CObject {
    DECLARE_SERIAL(CGridStyle)
public:
    static constexpr const char* kStyleName = "grid";
    enum Kind : std::uint16_t { kPlainBands = 1, kBevelled = 2 };
    enum Side : std::uint16_t { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };
    // Left, top, right, bottom.
    using Edges = std::array<std::uint16_t, 4>;

    CGridStyle() = default;
    CGridStyle(CColorStyle* background, CColorStyle* foreground, CBevelStyle* bevel, std::uint16_t kind,
               std::uint16_t sides, std::uint16_t sideBand, std::uint16_t topBand, std::int32_t outline,
               std::int32_t marginFill, std::uint16_t inset, Edges padding, Edges margins);

    // The background colour's brush; null when there is no background colour.
    const QBrush* GetBackgroundBrush() const;
    // The foreground colour's brush, else the background brush.
    const QBrush* GetForegroundBrush() const;
    // Width of the frame on the sides asked for (side bits): 0 unless the
    // kind is 1 or 2; else one pixel per side asked for when outlined, plus
    // the top band for top and bottom and the side band for left and right,
    // each when asked for and carried.
    int GetFrameWidth(std::uint16_t sides) const;

    // Stored data: background, foreground, bevel (i16 indexes), kind, sides,
    // side band, top band (u16), outline, margin fill (i32), inset, four
    // paddings (u16); four margins (u16) when major and minor are both non-zero.
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors, const CBevelStyleArray& bevels,
                       std::uint16_t major, std::uint16_t minor);

    CColorStyle* m_background = nullptr;
    CColorStyle* m_foreground = nullptr;
    CBevelStyle* m_bevel = nullptr;  // used when the kind is 2
    std::uint16_t m_kind = kPlainBands;
    std::uint16_t m_sides = 15;
    std::uint16_t m_sideBand = 1;  // kind 2: 0xFFFF keeps the bevel's width
    std::uint16_t m_topBand = 1;   // kind 2: 0xFFFF keeps the bevel's width
    std::int32_t m_outline = 0;
    std::int32_t m_marginFill = 1;
    std::uint16_t m_inset = 0;
    Edges m_padding{};
    Edges m_margins{};
};
