/*
 * Stores a section as five style indexes and a value. The first three indexes refer to the text
 * array and the next two to the issue array, so both must be loaded before a section is read.
 */
#include "ballot/style/IssueGroupStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CIssueGroupStyle, 1)

void CIssueGroupStyle::SerializeRefs(CArchive& ar, const CTextStyleArray& texts, const CIssueStyleArray& issues,
                                     std::uint16_t, std::uint16_t) {
    using namespace stylefield;
    SerializeReference(ar, texts, m_firstHeader);
    SerializeReference(ar, texts, m_secondHeader);
    SerializeReference(ar, texts, m_footer);
    SerializeReference(ar, issues, m_withSectionHeader);
    SerializeReference(ar, issues, m_withoutSectionHeader);
    SerializeField(ar, m_value);
}
