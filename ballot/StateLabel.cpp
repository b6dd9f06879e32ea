/*
 * Gives a label the text style of its current state and draws line separators from the same
 * styles. Both constructors begin with the state 0 style; SetState later swaps style and font
 * together. A separator takes its height from the normal style's frame and is painted through a
 * temporary copy of the grid.
 */
#include "ballot/StateLabel.h"

#include "ballot/BallotElement.h"
#include "ballot/StateText.h"
#include "ballot/style/FontStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/SelectStyle.h"
#include "ballot/style/TextStyle.h"

CStateLabel::CStateLabel(int left, int top, int right, int bottom, CSelectStyle* selectStyle, const std::string& t,
                         int padLeftOverride)
    : CLabelElement(left, top, right, bottom, t, TextStyleForState(selectStyle, 0)), select(selectStyle) {
    padLeft = static_cast<std::int16_t>(padLeftOverride);
}

static int TopSideWidth(const CSelectStyle* select) {
    const CTextStyle* normal = TextStyleForState(select, 0);
    CGridStyle* g = normal ? normal->m_grid : nullptr;
    if (!g || (g->m_kind != CGridStyle::kPlainBands && g->m_kind != CGridStyle::kBevelled)) return 0;
    // The band in effect: a bevel's band of 0xFFFF is the bevel's width.
    const CBallotElement frame(RECT{}, g);
    // An outline adds one pixel to the band: with an outline and a top band of 3, a separator is 4
    // high. Without a top side only the outline counts.
    return (g->m_outline ? 1 : 0) + ((g->m_sides & CGridStyle::kTop) ? frame.BandHeight() : 0);
}

// The base class is built before select is set, so the height has to come from the parameter.
CStateLabel::CStateLabel(int left, int top, int width, CSelectStyle* selectStyle)
    : CLabelElement(left, top, left + width, top + TopSideWidth(selectStyle), "", TextStyleForState(selectStyle, 0)),
      select(selectStyle) {}

void CStateLabel::SetState(int state) {
    CTextStyle* s = TextStyleForState(select, state);
    SetStyle(s);
    font = s && s->m_font ? s->m_font->GetFont() : nullptr;
}

void CStateLabel::DrawTopSideOnly(QPainter& painter, const RECT& update) {
    if (!grid || !Intersects(update)) return;
    // The style is shared with other elements: draw from a copy whose
    // bottom, left and right sides are cleared.
    CGridStyle topOnly = *grid;
    // Masking can only remove sides, so a frame that had no top side gains none here.
    topOnly.m_sides &= CGridStyle::kTop;
    CGridStyle* saved = grid;
    grid = &topOnly;
    DrawFrame(painter, update);
    // The copy dies with this call, so grid must point to the shared style again before returning.
    grid = saved;
}
