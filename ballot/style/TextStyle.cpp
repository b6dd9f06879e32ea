/*
 * Stores a text style as two array references followed by four plain fields, with a single routine
 * for both reading and writing.
 */
#include "ballot/style/TextStyle.h"

#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CTextStyle, 1)

CTextStyle::CTextStyle(CGridStyle* grid, CFontStyle* font, std::uint16_t alignment, std::int32_t clipToText,
                       std::int32_t wordWrap, std::uint16_t spareWord)
    : m_grid(grid), m_font(font), m_alignment(alignment), m_clipToText(clipToText), m_wordWrap(wordWrap),
      m_spareWord(spareWord) {}

void CTextStyle::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CFontStyleArray& fonts,
                               std::uint16_t, std::uint16_t) {
    using namespace stylefield;
    // The call order is the stored layout, so swapping two calls would misread existing sheets.
    // The version numbers passed in are ignored.
    SerializeReference(ar, grids, m_grid);
    SerializeReference(ar, fonts, m_font);
    SerializeField(ar, m_alignment);
    SerializeField(ar, m_clipToText);
    SerializeField(ar, m_wordWrap);
    SerializeField(ar, m_spareWord);
}
