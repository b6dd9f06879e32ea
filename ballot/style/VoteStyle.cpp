/*
 * Stores a vote style as eight references, each resolved against the array of its own kind.
 */
#include "ballot/style/VoteStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CVoteStyle, 1)

void CVoteStyle::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CSelectStyleArray& selects,
                               const CVoteBoxStyleArray& voteBoxes, std::uint16_t, std::uint16_t) {
    using namespace stylefield;
    SerializeReference(ar, grids, m_grid);
    SerializeReference(ar, selects, m_title);
    SerializeReference(ar, selects, m_header);
    SerializeReference(ar, selects, m_footer);
    // Fifth of the eight indexes, and looked up in a different array from its neighbours; moving
    // it would resolve stored indexes against the wrong styles.
    SerializeReference(ar, voteBoxes, m_voteBox);
    SerializeReference(ar, selects, m_line);
    SerializeReference(ar, selects, m_byLine);
    SerializeReference(ar, selects, m_separator);
}
