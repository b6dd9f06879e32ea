/*
 * Chooses a text style by state and applies it to a rich-text element; a null select style gives a
 * null text style.
 */
#include "ballot/StateText.h"

#include "ballot/style/FontStyle.h"
#include "ballot/style/SelectStyle.h"
#include "ballot/style/TextStyle.h"

CTextStyle* TextStyleForState(const CSelectStyle* select, int state) {
    if (!select) return nullptr;
    return state == 1 ? select->m_selected : state == 2 ? select->m_disabled : select->m_normal;
}

CStateText::CStateText(int left, int top, int right, int bottom, CSelectStyle* selectStyle, const std::string& t,
                       int padLeftOverride)
    : CTextElement(left, top, right, bottom, t, TextStyleForState(selectStyle, 0)), select(selectStyle) {
    padLeft = static_cast<std::int16_t>(padLeftOverride);
}

void CStateText::SetState(int state) {
    CTextStyle* s = TextStyleForState(select, state);
    SetStyle(s);
    // SetStyle replaces style, grid and colour but not the font, so the font of the previous state
    // would otherwise remain.
    font = s && s->m_font ? s->m_font->GetFont() : nullptr;
}
