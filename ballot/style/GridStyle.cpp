/*
 * Supplies a grid's brushes and frame width, and stores its fields. References to colours and the
 * bevel are kept as array indexes in the archive, so those arrays must be loaded before the grids.
 * The margins depend on the sheet version, and reading and writing apply the same version test.
 */
#include "ballot/style/GridStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CGridStyle, 1)

CGridStyle::CGridStyle(CColorStyle* background, CColorStyle* foreground, CBevelStyle* bevel, std::uint16_t kind,
                       std::uint16_t sides, std::uint16_t sideBand, std::uint16_t topBand, std::int32_t outline,
                       std::int32_t marginFill, std::uint16_t inset, Edges padding, Edges margins)
    : m_background(background), m_foreground(foreground), m_bevel(bevel), m_kind(kind), m_sides(sides),
      m_sideBand(sideBand), m_topBand(topBand), m_outline(outline), m_marginFill(marginFill), m_inset(inset),
      m_padding(padding), m_margins(margins) {}

// The pointer leads into the colour style, so it is valid only while that style lives, and it
// shows later colour changes.
const QBrush* CGridStyle::GetBackgroundBrush() const {
    return m_background ? &m_background->GetBrush() : nullptr;
}

const QBrush* CGridStyle::GetForegroundBrush() const {
    return m_foreground ? &m_foreground->GetBrush() : GetBackgroundBrush();
}

// Adds up the widths of all the sides asked for. With an outline, a top band of 3, a side band of
// 2 and all sides carried, kTop | kLeft gives (1 + 3) + (1 + 2) = 7.
int CGridStyle::GetFrameWidth(std::uint16_t sides) const {
    if (m_kind != kPlainBands && m_kind != kBevelled)
        return 0;
    int width = 0;
    for (std::uint16_t side : {kTop, kBottom, kLeft, kRight}) {
        if (!(sides & side))
            continue;
        // The outline counts even on a side that m_sides leaves out; only the band depends on
        // m_sides.
        if (m_outline)
            width += 1;
        if (m_sides & side)
            width += (side == kTop || side == kBottom) ? m_topBand : m_sideBand;
    }
    return width;
}

void CGridStyle::SerializeRefs(CArchive& ar, const CColorStyleArray& colors, const CBevelStyleArray& bevels,
                               std::uint16_t major, std::uint16_t minor) {
    using namespace stylefield;
    SerializeReference(ar, colors, m_background);
    SerializeReference(ar, colors, m_foreground);
    SerializeReference(ar, bevels, m_bevel);
    SerializeField(ar, m_kind);
    SerializeField(ar, m_sides);
    SerializeField(ar, m_sideBand);
    SerializeField(ar, m_topBand);
    SerializeField(ar, m_outline);
    SerializeField(ar, m_marginFill);
    SerializeField(ar, m_inset);
    for (std::uint16_t& padding : m_padding)
        SerializeField(ar, padding);
    // Both numbers must be non-zero: version 1.1 has margins, while 1.0 has none and writing it
    // leaves them out.
    if (major != 0 && minor != 0) {
        for (std::uint16_t& margin : m_margins)
            SerializeField(ar, margin);
    } else if (ar.IsLoading()) {
        // Clears any margins the object held before, since the archive supplies none.
        m_margins = {};
    }
}
