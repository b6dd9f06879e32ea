/*
 * Stores the three state texts as indexes into one text array, in state order; swapping calls
 * would swap the states' looks.
 */
#include "ballot/style/SelectStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CSelectStyle, 1)

void CSelectStyle::SerializeRefs(CArchive& ar, const CTextStyleArray& texts, std::uint16_t, std::uint16_t) {
    stylefield::SerializeReference(ar, texts, m_normal);
    stylefield::SerializeReference(ar, texts, m_selected);
    stylefield::SerializeReference(ar, texts, m_disabled);
}
