/*
 * Picks the mark for a vote box state and stores the box, whose layout depends on the program
 * variant.
 */
#include "ballot/style/VoteBoxStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CVoteBoxStyle, 1)

const std::string& CVoteBoxStyle::GetMark(int state) const {
    // Testing the state before indexing keeps values such as -1 or 7 inside the array; both give
    // mark 0.
    if (state == 1 || state == 2)
        return m_marks[static_cast<std::size_t>(state)];
    return m_marks[0];
}

void CVoteBoxStyle::SerializeRefs(CArchive& ar, const CSelectStyleArray& selects, std::uint16_t, std::uint16_t,
                                  ProgramVariant variant) {
    using namespace stylefield;
    SerializeReference(ar, selects, m_select);
    for (std::string& mark : m_marks)
        SerializeField(ar, mark);
    SerializeField(ar, m_boxAreaWidth);
    SerializeField(ar, m_boxWidth);
    SerializeField(ar, m_boxHeight);
    // Stored last, so the fields before it sit alike in both variants.
    if (variant == ProgramVariant::CheckIn)
        SerializeField(ar, m_checkInValue);
}
