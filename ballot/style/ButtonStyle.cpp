/*
 * Stores a button's three faces as indexes into the picture-text array, in state order, so that
 * array must be loaded first.
 */
#include "ballot/style/ButtonStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CButtonStyle, 1)

void CButtonStyle::SerializeRefs(CArchive& ar, const CPicTextStyleArray& faces, std::uint16_t, std::uint16_t) {
    stylefield::SerializeReference(ar, faces, m_up);
    stylefield::SerializeReference(ar, faces, m_pressed);
    stylefield::SerializeReference(ar, faces, m_disabled);
}
