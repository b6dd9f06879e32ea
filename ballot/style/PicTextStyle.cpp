/*
 * Stores a picture and a text as indexes into their own arrays, followed by the placement. Both
 * arrays must be loaded before this is read.
 */
#include "ballot/style/PicTextStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CPicTextStyle, 1)

void CPicTextStyle::SerializeRefs(CArchive& ar, const CPicStyleArray& pictures, const CTextStyleArray& texts,
                                  std::uint16_t, std::uint16_t) {
    stylefield::SerializeReference(ar, pictures, m_picture);
    stylefield::SerializeReference(ar, texts, m_text);
    stylefield::SerializeField(ar, m_placement);
}
