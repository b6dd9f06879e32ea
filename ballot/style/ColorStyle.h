#pragma once
// A colour of the ballot's palette and the solid brush painted with it.

#include <QBrush>
#include <QColor>
#include <cstdint>

#include "platform/Object.h"

// A colour as the style sheet stores it: 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF ColorRef(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

inline QColor ColorFromRef(COLORREF color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

class CColorStyle : public CObject {
    DECLARE_SERIAL(CColorStyle)
public:
    static constexpr const char* kStyleName = "colour";

    explicit CColorStyle(COLORREF color = 0x00FFFFFF);

    COLORREF GetColor() const { return m_color; }
    // Sets the colour and makes the brush anew.
    void SetColor(COLORREF color);
    QColor GetQColor() const { return ColorFromRef(m_color); }
    const QBrush& GetBrush() const { return m_brush; }

    // Stored data: the colour (i32).
    void SerializeRefs(CArchive& ar, std::uint16_t major, std::uint16_t minor);

private:
    COLORREF m_color;
    QBrush m_brush;
};
