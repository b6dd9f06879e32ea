#pragma once
// A display element with a frame described by a grid style: outline,
// margins, coloured bands or a bevel, and paddings around the content.
// Without a grid style there is no frame and every overhead is 0.

#include <cstdint>

#include "ballot/ElementRect.h"

class CGridStyle;
class QBrush;
class QPainter;

class CBallotElement : public CElementRect {
public:
    // A padding of -1 takes the grid style's padding for that side.
    CBallotElement(int left, int top, int right, int bottom, CGridStyle* gridStyle, int padLeft = -1,
                   int padTop = -1, int padRight = -1, int padBottom = -1);
    CBallotElement(const RECT& r, CGridStyle* gridStyle, int padLeft = -1, int padTop = -1, int padRight = -1,
                   int padBottom = -1);

    // Draws the outline, bands or bevel, filled margins and paddings, with
    // the grid's brushes where none are given; leaves the area inside them
    // in work. 0 (and nothing drawn) for an element without width or height.
    int DrawFrame(QPainter& painter, const RECT& update, const QBrush* background = nullptr,
                  const QBrush* foreground = nullptr);
    // The frame, then the area inside it; 1 when that area was visible,
    // which is when an element draws its content.
    int DrawBackground(QPainter& painter, const RECT& update, const QBrush* background, const QBrush* foreground);
    // The rectangle inside the frame and paddings; leaves it, before the
    // paddings are taken off, in work.
    RECT GetContentRect();
    int GetVerticalOverhead() const;
    // The frame and padding on the sides of mask (1 top, 2 bottom, 4 left,
    // 8 right).
    int GetOverhead(std::uint16_t mask) const;
    // Makes the content area height pixels high (rect and clip bottoms).
    void SetContentHeight(int height);

    // The padding of a side in effect: 0 left, 1 top, 2 right, 3 bottom.
    int Padding(int side) const;
    // The grid style's band on a side in effect (kinds 1 and 2 only; for a
    // bevel, a band of 0xFFFF is the bevel style's width).
    int BandWidth() const;
    int BandHeight() const;

    CGridStyle* grid = nullptr;
    RECT work;
    std::int16_t padLeft = -1;
    std::int16_t padTop = -1;
    std::int16_t padRight = -1;
    std::int16_t padBottom = -1;

private:
    void FillPiece(QPainter& painter, const RECT& update, const RECT& piece, const QBrush* brush) const;
};
