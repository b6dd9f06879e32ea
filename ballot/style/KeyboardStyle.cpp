/*
 * Stores the look and default size of a key grid. Its four references use three different arrays,
 * with the frame grid first and the gap colour last, and the three 16-bit measures follow them.
 */
#include "ballot/style/KeyboardStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CKeyboardStyle, 1)

void CKeyboardStyle::SerializeRefs(CArchive& ar, const CColorStyleArray& colors, const CGridStyleArray& grids,
                                   const CTextStyleArray& texts, std::uint16_t, std::uint16_t) {
    using namespace stylefield;
    SerializeReference(ar, grids, m_frameGrid);
    SerializeReference(ar, texts, m_keyText);
    SerializeReference(ar, texts, m_pressedKeyText);
    SerializeReference(ar, colors, m_gapColor);
    SerializeField(ar, m_keyGap);
    SerializeField(ar, m_rows);
    SerializeField(ar, m_columns);
}
