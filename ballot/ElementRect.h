#pragma once
// The root of every display element: an outer rectangle, the rectangle it
// is clipped to and a background colour. Coordinates are screen pixels;
// right and bottom are exclusive, as the element arithmetic expects.

#include <QRect>

class CColorStyle;
class QBrush;
class QPainter;

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The common part (largest left and top, smallest right and bottom).
    RECT Cut(const RECT& other) const;
    void Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Deflate(int l, int t, int r, int b) {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static RECT FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const RECT&) const = default;
};

// Whether any of area can show in painter: inside its device and, when the
// painter clips, inside its clip region.
bool RectVisible(QPainter& painter, const RECT& area);

class CElementRect {
public:
    CElementRect() = default;
    CElementRect(int left, int top, int right, int bottom) { SetRect(left, top, right, bottom); }

    // Sets rect and clip alike.
    void SetRect(int left, int top, int right, int bottom) { SetRect(RECT{left, top, right, bottom}); }
    void SetRect(const RECT& r) {
        rect = r;
        clip = r;
    }
    // Moves rect and clip by dx, dy.
    void Offset(int dx, int dy) {
        rect.Offset(dx, dy);
        clip.Offset(dx, dy);
    }
    // rect touches r and clip (edges inclusive).
    bool Intersects(const RECT& r) const;
    // Fills rect cut to clip and update with brush (nothing with no brush);
    // 1 when that area was visible, else 0.
    int Fill(QPainter& painter, const RECT& update, const QBrush* brush) const;
    // Fills with the background colour when the element is in update.
    void Draw(QPainter& painter, const RECT& update) const;

    RECT rect;
    RECT clip;
    CColorStyle* color = nullptr;
};
