/*
 * Keeps a colour and its brush in step: reading goes through SetColor, so a loaded style never
 * keeps its earlier brush.
 */
#include "ballot/style/ColorStyle.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CColorStyle, 1)

CColorStyle::CColorStyle(COLORREF color) : m_color(color), m_brush(ColorFromRef(color)) {}

void CColorStyle::SetColor(COLORREF color) {
    m_color = color;
    // Without this, GetBrush would still paint the previous colour.
    m_brush = QBrush(ColorFromRef(color));
}

void CColorStyle::SerializeRefs(CArchive& ar, std::uint16_t, std::uint16_t) {
    if (ar.IsStoring())
        ar.WriteLong(static_cast<std::int32_t>(m_color));
    else
        SetColor(static_cast<COLORREF>(ar.ReadLong()));
}
