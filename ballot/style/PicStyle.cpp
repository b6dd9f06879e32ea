/*
 * Stores a picture's three plain values in 10 bytes; it refers to no other style.
 */
#include "ballot/style/PicStyle.h"

#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CPicStyle, 1)

void CPicStyle::SerializeRefs(CArchive& ar, std::uint16_t, std::uint16_t) {
    stylefield::SerializeField(ar, m_pictureCode);
    stylefield::SerializeField(ar, m_value1);
    stylefield::SerializeField(ar, m_value2);
}
