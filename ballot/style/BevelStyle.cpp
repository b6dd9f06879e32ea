/*
 * Moves a bevel between memory and an archive, one field order serving both directions. The five
 * colours travel as indexes into the colour array and come back as pointers into it, so that array
 * must be filled before a bevel is read. The bevel does not own its colours.
 */
#include "ballot/style/BevelStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CBevelStyle, 1)

CBevelStyle::CBevelStyle(CColorStyle* edge1, CColorStyle* edge2, CColorStyle* edge3, CColorStyle* edge4,
                         CColorStyle* fifth, std::int16_t kindFlags, std::int16_t sides, std::int16_t sideWidth,
                         std::int16_t topWidth, std::int16_t inset, std::int32_t cornerLines)
    : m_edgeColor1(edge1), m_edgeColor2(edge2), m_edgeColor3(edge3), m_edgeColor4(edge4), m_fifthColor(fifth),
      m_kindFlags(kindFlags), m_sides(sides), m_sideWidth(sideWidth), m_topWidth(topWidth), m_inset(inset),
      m_cornerLines(cornerLines) {}

void CBevelStyle::SerializeRefs(CArchive& ar, const CColorStyleArray& colors, std::uint16_t, std::uint16_t) {
    using namespace stylefield;
    SerializeReference(ar, colors, m_edgeColor1);
    SerializeReference(ar, colors, m_edgeColor2);
    SerializeReference(ar, colors, m_edgeColor3);
    SerializeReference(ar, colors, m_edgeColor4);
    SerializeReference(ar, colors, m_fifthColor);
    // The plain values follow the references: five 16-bit fields and one 32-bit field, 14 bytes
    // after the 10 bytes of indexes. Reordering these calls or widening a member changes the
    // stored format.
    SerializeField(ar, m_kindFlags);
    SerializeField(ar, m_sides);
    SerializeField(ar, m_sideWidth);
    SerializeField(ar, m_topWidth);
    SerializeField(ar, m_inset);
    SerializeField(ar, m_cornerLines);
}
