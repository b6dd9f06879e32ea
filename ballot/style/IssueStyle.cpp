/*
 * Stores an issue's references to grids, texts and a vote style, which must all be loaded
 * beforehand.
 */
#include "ballot/style/IssueStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CIssueStyle, 1)

void CIssueStyle::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CTextStyleArray& texts,
                                const CVoteStyleArray& votes, std::uint16_t major, std::uint16_t minor) {
    using namespace stylefield;
    SerializeReference(ar, grids, m_grid);
    SerializeReference(ar, texts, m_title);
    SerializeReference(ar, texts, m_sectionHeader);
    // Version 1.0 has no body index, so the next value in the archive is the footer's. Reading one
    // here would shift every later reference; text style 48 is used instead.
    if (major != 0 && minor != 0)
        SerializeReference(ar, texts, m_body);
    else if (ar.IsLoading())
        m_body = RequiredElement(ar, texts, kVersion10BodyText, "an issue of a version 1.0 sheet");
    SerializeReference(ar, texts, m_footer);
    SerializeReference(ar, votes, m_vote);
    SerializeReference(ar, grids, m_secondGrid);
}
