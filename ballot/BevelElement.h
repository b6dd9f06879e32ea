#pragma once
// A bevelled frame drawn over a rectangle: rings of edge shades, optional
// fill strips and corner lines. Made on the fly by a frame and not kept.
// A value of -1 (0xFFFF for sides and flags) takes the bevel style's.

#include <cstdint>

#include "ballot/ElementRect.h"

class CBevelStyle;
class QPainter;

class CBevelElement {
public:
    CBevelElement(const RECT& r, const CBevelStyle* style, int widthH = -1, int widthV = -1,
                  std::uint16_t sides = 0xFFFF, int inset = -1, std::uint16_t flags = 0xFFFF);

    // The rectangle left inside the frame.
    RECT GetInnerRect() const;
    void Draw(QPainter& painter, const RECT& update) const;

    int GetWidthH() const { return m_widthH; }
    int GetWidthV() const { return m_widthV; }
    std::uint16_t GetSides() const { return m_sides; }
    std::uint16_t GetFlags() const { return m_flags; }

    // The width the frame is drawn at, by the bevel flags.
    static int EffectiveWidth(int width, std::uint16_t flags);

private:
    RECT m_rect;
    const CBevelStyle* m_bevel;
    int m_widthH;
    int m_widthV;
    std::uint16_t m_sides;
    int m_inset;
    std::uint16_t m_flags;
};
