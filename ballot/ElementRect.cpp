/*
 * Clips rectangles and fills them: an element's rectangle is cut to its clip and the update,
 * tested for visibility, then painted.
 */
#include "ballot/ElementRect.h"

#include <QPainter>
#include <QPaintDevice>
#include <algorithm>

#include "ballot/style/ColorStyle.h"

RECT RECT::Cut(const RECT& o) const {
    // Without overlap the result is inverted, as 0 to 10 with 20 to 30 gives 20 to 10, and IsEmpty
    // reports it.
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
}

bool RectVisible(QPainter& painter, const RECT& area) {
    if (area.IsEmpty()) return false;
    QRect r = area.ToQRect();
    if (const QPaintDevice* device = painter.device()) {
        if (!r.intersects(QRect(0, 0, device->width(), device->height()))) return false;
    }
    if (painter.hasClipping()) return painter.clipRegion().intersects(r);
    return true;
}

static bool Touches(const RECT& a, const RECT& b) {
    // Edges count, so 0 to 10 touches 10 to 20 though they share no pixel; Fill then finds an
    // empty cut and paints nothing.
    return b.right >= a.left && a.right >= b.left && b.bottom >= a.top && a.bottom >= b.top;
}

bool CElementRect::Intersects(const RECT& r) const { return Touches(rect, r) && Touches(rect, clip); }

int CElementRect::Fill(QPainter& painter, const RECT& update, const QBrush* brush) const {
    RECT area = rect.Cut(clip).Cut(update);
    if (!RectVisible(painter, area)) return 0;
    if (brush) painter.fillRect(area.ToQRect(), *brush);
    return 1;
}

void CElementRect::Draw(QPainter& painter, const RECT& update) const {
    if (Intersects(update)) Fill(painter, update, color ? &color->GetBrush() : nullptr);
}
