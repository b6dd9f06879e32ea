/*
 * Paints a bevelled frame ring by ring from the edge inwards and works out the rectangle it leaves
 * free. The constructor settles flags, sides, inset and widths once, from its arguments or the
 * style, and GetInnerRect and Draw both read those settled values. The two must take the same
 * amounts off each side, or content placed in the inner rectangle would overlap the frame.
 * Straight strips go through FillCut, which keeps them within the update rectangle.
 */
#include "ballot/BevelElement.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "ballot/style/BevelStyle.h"
#include "ballot/style/ColorStyle.h"

namespace {
enum : std::uint16_t {
    kRaised = 0x01,
    kSunken = 0x02,
    kOpposite = 0x04,
    kFourRingsThin = 0x08,
    kSingleLine = 0x10,
    kFourRings = 0x40,
    kLeftStrip = 0x400,
    kTopStrip = 0x800,
};
enum : std::uint16_t { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };

// Shades run against the numbering of the colours: 3 takes m_edgeColor1 and 0 takes m_edgeColor4.
// For a colour the style lacks the result is null, and callers leave that side unpainted.
const QBrush* ShadeBrush(const CBevelStyle* bevel, int shade) {
    const CColorStyle* c = shade == 3 ? bevel->m_edgeColor1
                           : shade == 2 ? bevel->m_edgeColor2
                           : shade == 1 ? bevel->m_edgeColor3
                                        : bevel->m_edgeColor4;
    return c ? &c->GetBrush() : nullptr;
}

void FillCut(QPainter& painter, const RECT& area, const RECT& update, const QBrush* brush) {
    RECT r = area.Cut(update);
    if (brush && RectVisible(painter, r)) painter.fillRect(r.ToQRect(), *brush);
}
}  // namespace

// A single line is 1 pixel whatever width is asked for. With four rings, 3 becomes 4 and 0 stays
// 0; 7 becomes 4 for kFourRings alone but stays 7 for kFourRingsThin, whose second ring takes up
// the extra pixels.
int CBevelElement::EffectiveWidth(int width, std::uint16_t flags) {
    if (flags & kSingleLine) return 1;
    if (flags & (kFourRings | kFourRingsThin)) {
        // Four rings need at least a pixel each; wider frames of plain
        // rings keep to whole multiples of four.
        if (width != 0 && width < 4) width = 4;
        else if (!(flags & kFourRingsThin)) width = width / 4 * 4;
    }
    return width;
}

CBevelElement::CBevelElement(const RECT& r, const CBevelStyle* style, int widthH, int widthV, std::uint16_t sides,
                             int inset, std::uint16_t flags)
    : m_rect(r), m_bevel(style) {
    // The flags are settled first because EffectiveWidth needs them for both widths below. Without
    // a style, a value left to it becomes 0.
    m_flags = flags != 0xFFFF ? flags : static_cast<std::uint16_t>(style ? style->m_kindFlags : 0);
    m_sides = sides != 0xFFFF ? sides : static_cast<std::uint16_t>(style ? style->m_sides : 0);
    m_inset = inset != -1 ? inset : (style ? style->m_inset : 0);
    m_widthH = EffectiveWidth(widthH != -1 ? widthH : (style ? style->m_sideWidth : 0), m_flags);
    m_widthV = EffectiveWidth(widthV != -1 ? widthV : (style ? style->m_topWidth : 0), m_flags);
    // A lone side may not be thicker than the rectangle: a left edge of 10 in a rectangle 6 wide
    // becomes 6. An inverted rectangle counts as 0 wide.
    if (m_sides == kLeft || m_sides == kRight) m_widthH = std::min(m_widthH, std::max(0, r.Width()));
    if (m_sides == kTop || m_sides == kBottom) m_widthV = std::min(m_widthV, std::max(0, r.Height()));
}

RECT CBevelElement::GetInnerRect() const {
    RECT r = m_rect;
    if ((m_widthH <= 0 && m_widthV <= 0) || m_flags == 0 || m_sides == 0) return r;
    if (m_flags & (kRaised | kSunken)) {
        if (m_sides & kLeft) r.left += m_widthH;
        if (m_sides & kRight) r.right -= m_widthH;
        if (m_sides & kTop) r.top += m_widthV;
        if (m_sides & kBottom) r.bottom -= m_widthV;
        // A black line runs beside the shaded ring, so the side that carries it loses one more
        // pixel. A sunken frame with all four sides around 0 to 100 leaves 1 to 98 across.
        if (m_flags & kSingleLine) {
            if (m_flags & kSunken) {
                if (m_sides & kRight) r.right -= 1;
                if (m_sides & kBottom) r.bottom -= 1;
            } else {
                if (m_sides & kLeft) r.left += 1;
                if (m_sides & kTop) r.top += 1;
            }
        }
    }
    if (m_flags & kLeftStrip) r.left += m_widthH;
    if (m_flags & kTopStrip) r.top += m_widthV;
    return r;
}

void CBevelElement::Draw(QPainter& painter, const RECT& update) const {
    if (!m_bevel || (m_widthH < 1 && m_widthV < 1) || m_flags == 0 || m_sides == 0 || GetInnerRect().IsEmpty())
        return;
    const RECT outer = m_rect;
    RECT r = m_rect;
    if (m_flags & (kRaised | kSunken)) {
        const bool sunken = (m_flags & kSunken) != 0;
        int rings = (m_flags & (kFourRings | kFourRingsThin)) ? 4 : 1;
        int ringH[4] = {m_widthH / rings, m_widthH / rings, m_widthH / rings, m_widthH / rings};
        int ringV[4] = {m_widthV / rings, m_widthV / rings, m_widthV / rings, m_widthV / rings};
        // The second ring takes what the three single pixels leave: a width of 7 gives 1, 4, 1 and
        // 1.
        if (m_flags & kFourRingsThin) {
            int h[4] = {1, m_widthH - 3, 1, 1}, v[4] = {1, m_widthV - 3, 1, 1};
            std::copy(h, h + 4, ringH);
            std::copy(v, v + 4, ringV);
        }
        // The black line lies outermost, and r then shrinks by it so that the shaded ring falls
        // within, in step with GetInnerRect.
        if (m_flags & kSingleLine) {
            rings = 1;
            ringH[0] = ringV[0] = 1;
            QBrush black(Qt::black);
            if (sunken) {
                if (m_sides & kRight) FillCut(painter, {r.right - 1, r.top, r.right, r.bottom}, update, &black);
                if (m_sides & kBottom) FillCut(painter, {r.left, r.bottom - 1, r.right, r.bottom}, update, &black);
                if (m_sides & kRight) r.right -= 1;
                if (m_sides & kBottom) r.bottom -= 1;
            } else {
                if (m_sides & kLeft) FillCut(painter, {r.left, r.top, r.left + 1, r.bottom}, update, &black);
                if (m_sides & kTop) FillCut(painter, {r.left, r.top, r.right, r.top + 1}, update, &black);
                if (m_sides & kLeft) r.left += 1;
                if (m_sides & kTop) r.top += 1;
            }
        }
        // Mitres are needed only where an upright side meets a level one; a lone side or an
        // opposite pair is filled as plain strips, which also take the inset.
        const bool mitred = ((m_sides & (kLeft | kRight)) && (m_sides & (kTop | kBottom))) || m_sides == 15;
        for (int ring = 0; ring < rings; ++ring) {
            const int wh = ringH[ring], wv = ringV[ring];
            // Ring 0 is the outermost. Shades fall from 3 inwards when raised and rise from 0 when
            // sunken, and kOpposite mirrors the bottom and right sides. Without kFourRings the
            // result drops to 0 or 2: a raised single ring with kOpposite has base 3, so its top
            // gets 2, while its bottom mirrors to 0.
            auto shade = [&](std::uint16_t side) {
                int base = sunken ? ring : 3 - ring;
                bool bottomRight = side == kBottom || side == kRight;
                int s = ((m_flags & kOpposite) && bottomRight) ? 3 - base : base;
                if (!(m_flags & kFourRings)) s = s < 2 ? 0 : 2;
                return ShadeBrush(m_bevel, s);
            };
            if (mitred) {
                // Sides not carried reach the frame's outer edge, without a mitre.
                const int L = (m_sides & kLeft) ? r.left : outer.left;
                const int T = (m_sides & kTop) ? r.top : outer.top;
                const int R = (m_sides & kRight) ? r.right : outer.right;
                const int B = (m_sides & kBottom) ? r.bottom : outer.bottom;
                const int wl = (m_sides & kLeft) ? wh : 0, wr = (m_sides & kRight) ? wh : 0;
                const int wt = (m_sides & kTop) ? wv : 0, wb = (m_sides & kBottom) ? wv : 0;
                // The two halves share the slanting edges at the top right and bottom left
                // corners. The left side goes with the top's shade and the right side with the
                // bottom's, as the lambda gives each pair the same result.
                QPolygon topLeft({QPoint(L, B), QPoint(L, T), QPoint(R, T), QPoint(R - wr, T + wt),
                                  QPoint(L + wl, T + wt), QPoint(L + wl, B - wb)});
                QPolygon bottomRight({QPoint(L, B), QPoint(R, B), QPoint(R, T), QPoint(R - wr, T + wt),
                                      QPoint(R - wr, B - wb), QPoint(L + wl, B - wb)});
                const QRect u = update.ToQRect();
                // Pen, brush and hint are changed for the polygons only; the corner lines below
                // rely on the caller's pen being back.
                painter.save();
                painter.setPen(Qt::NoPen);
                painter.setRenderHint(QPainter::Antialiasing, false);
                if (const QBrush* b = shade(kTop); b && topLeft.boundingRect().intersects(u)) {
                    painter.setBrush(*b);
                    painter.drawPolygon(topLeft, Qt::WindingFill);
                }
                if (const QBrush* b = shade(kBottom); b && bottomRight.boundingRect().intersects(u)) {
                    painter.setBrush(*b);
                    painter.drawPolygon(bottomRight, Qt::WindingFill);
                }
                painter.restore();
            } else {
                const int in = m_inset;
                if (m_sides & kLeft)
                    FillCut(painter, {r.left, r.top + in, r.left + wh, r.bottom - in}, update, shade(kLeft));
                if (m_sides & kRight)
                    FillCut(painter, {r.right - wh, r.top + in, r.right, r.bottom - in}, update, shade(kRight));
                if (m_sides & kTop)
                    FillCut(painter, {r.left + in, r.top, r.right - in, r.top + wv}, update, shade(kTop));
                if (m_sides & kBottom)
                    FillCut(painter, {r.left + in, r.bottom - wv, r.right - in, r.bottom}, update, shade(kBottom));
            }
            if (m_sides & kLeft) r.left += wh;
            if (m_sides & kRight) r.right -= wh;
            if (m_sides & kTop) r.top += wv;
            if (m_sides & kBottom) r.bottom -= wv;
        }
        // These lines cross the full width of the frame and come after the rings, which would
        // otherwise paint over them.
        if (m_bevel->m_cornerLines) {
            if ((m_sides & kLeft) && (m_sides & kTop))
                painter.drawLine(outer.left, outer.top, outer.left + m_widthH, outer.top + m_widthV);
            if ((m_sides & kRight) && (m_sides & kBottom))
                painter.drawLine(outer.right - m_widthH, outer.bottom - m_widthV, outer.right, outer.bottom);
        }
    }
    // Strips are measured from the outer rectangle, because the rings have shrunk r by now.
    // Without a fifth colour nothing is filled for them.
    const QBrush* fifth = m_bevel->m_fifthColor ? &m_bevel->m_fifthColor->GetBrush() : nullptr;
    if (m_flags & kLeftStrip) FillCut(painter, {outer.left, outer.top, outer.left + m_widthH, outer.bottom}, update, fifth);
    if (m_flags & kTopStrip) FillCut(painter, {outer.left, outer.top, outer.right, outer.top + m_widthV}, update, fifth);
}
