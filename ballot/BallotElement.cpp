/*
 * Works out and paints the frame around an element's content. GetContentRect and DrawFrame take
 * the same things off the rectangle in the same order (outline, margins, then bands or bevel), so
 * a change to one needs the same change in the other, or content and frame drift apart. Both leave
 * the area before paddings in work, which other code reads after the call. GetOverhead gives the
 * same losses as a number of pixels, without needing a real rectangle, and SetContentHeight uses
 * it to go from content height back to outer height.
 */
#include "ballot/BallotElement.h"

#include <QPainter>

#include "ballot/BevelElement.h"
#include "ballot/style/BevelStyle.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"

namespace {
// The same bits serve the grid's m_sides and the mask of GetOverhead, so one can be tested
// directly against the other.
enum : std::uint16_t { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };
}

CBallotElement::CBallotElement(int left, int top, int right, int bottom, CGridStyle* gridStyle, int pl, int pt,
                               int pr, int pb)
    : CBallotElement(RECT{left, top, right, bottom}, gridStyle, pl, pt, pr, pb) {}

CBallotElement::CBallotElement(const RECT& r, CGridStyle* gridStyle, int pl, int pt, int pr, int pb)
    : grid(gridStyle),
      padLeft(static_cast<std::int16_t>(pl)),
      padTop(static_cast<std::int16_t>(pt)),
      padRight(static_cast<std::int16_t>(pr)),
      padBottom(static_cast<std::int16_t>(pb)) {
    SetRect(r);
    // Until a frame is calculated, work is the whole rectangle.
    work = r;
    color = grid ? grid->m_background : nullptr;
}

// The index order is left, top, right, bottom, as in the grid's m_padding and m_margins, and side
// must be 0 to 3. An explicit 0 overrides the grid's padding; only -1 falls back to it, or to 0
// without a grid.
int CBallotElement::Padding(int side) const {
    const std::int16_t pads[4] = {padLeft, padTop, padRight, padBottom};
    if (pads[side] != -1) return pads[side];
    return grid ? grid->m_padding[static_cast<std::size_t>(side)] : 0;
}

// The value 0xFFFF defers to the bevel style only for kind 2, and gives 0 if there is no bevel
// style; for kind 1 it is an ordinary width. BandHeight follows the same rules for the top and
// bottom bands.
int CBallotElement::BandWidth() const {
    if (!grid || (grid->m_kind != 1 && grid->m_kind != 2)) return 0;
    if (grid->m_kind == 2 && grid->m_sideBand == 0xFFFF) return grid->m_bevel ? grid->m_bevel->m_sideWidth : 0;
    return grid->m_sideBand;
}

int CBallotElement::BandHeight() const {
    if (!grid || (grid->m_kind != 1 && grid->m_kind != 2)) return 0;
    if (grid->m_kind == 2 && grid->m_topBand == 0xFFFF) return grid->m_bevel ? grid->m_bevel->m_topWidth : 0;
    return grid->m_topBand;
}

// Each piece is cut to the element's clip and to the area being repainted, so callers can pass
// whole strips. A null brush paints nothing.
void CBallotElement::FillPiece(QPainter& painter, const RECT& update, const RECT& piece, const QBrush* brush) const {
    RECT r = piece.Cut(clip).Cut(update);
    if (brush && RectVisible(painter, r)) painter.fillRect(r.ToQRect(), *brush);
}

// Take a 200 by 100 rectangle at the origin with an outline, margins of 2, plain bands of 5 on all
// sides and paddings of 3. Each side loses 1 + 2 + 5 to give work as 8, 8, 192, 92, and the
// paddings bring the result to 11, 11, 189, 89.
RECT CBallotElement::GetContentRect() {
    RECT r = rect;
    if (grid) {
        if (grid->m_outline) r.Deflate(1, 1, 1, 1);
        const auto& m = grid->m_margins;
        r.Deflate(m[0], m[1], m[2], m[3]);
        if (grid->m_kind == 1) {
            const int band = BandHeight(), side = BandWidth();
            if (band > 0 && (grid->m_sides & kTop)) {
                // A band larger than the whole element uses up all that is left, so the area
                // collapses to zero height instead of turning inside out. The test is against the
                // full rectangle, not what remains after outline and margins, and DrawFrame tests
                // the same way.
                if (rect.Height() < band) r.top = r.bottom;
                else r.top += band;
            }
            if (band > 0 && (grid->m_sides & kBottom)) {
                if (rect.Height() < band) r.bottom = r.top;
                else r.bottom -= band;
            }
            if (side > 0 && (grid->m_sides & kRight)) {
                if (rect.Width() < side) r.right = r.left;
                else r.right -= side;
            }
            if (side > 0 && (grid->m_sides & kLeft)) {
                if (rect.Width() < side) r.left = r.right;
                else r.left += side;
            }
        } else if (grid->m_kind == 2) {
            // The bevel starts from the rectangle left after outline and margins. The casts turn a
            // band of 0xFFFF into -1.
            CBevelElement bevel(r, grid->m_bevel, static_cast<std::int16_t>(grid->m_sideBand),
                                static_cast<std::int16_t>(grid->m_topBand), grid->m_sides,
                                static_cast<std::int16_t>(grid->m_inset));
            r = bevel.GetInnerRect();
        }
    }
    // Stored before the paddings come off; ColumnRightEdge in the ballot relies on this to find a
    // column's band.
    work = r;
    r.Deflate(Padding(0), Padding(1), Padding(2), Padding(3));
    return r;
}

int CBallotElement::GetVerticalOverhead() const {
    return GetOverhead(kTop | kBottom);
}

int CBallotElement::GetOverhead(std::uint16_t mask) const {
    if (grid && grid->m_kind == 2) {
        // A bevel's widths follow its own rules (rounding, one-pixel
        // frames): the overheads are what the content rectangle loses.
        constexpr int kRoom = 100000;
        // The probe starts at 0, so its content's left and top are the losses on those sides
        // directly, and the others are measured back from kRoom. Content from 6 to 99990 means 6 +
        // 10 = 16 vertically. The element's own paddings are passed on, with -1 still meaning the
        // grid's, and the room is large enough that ordinary bands don't collapse.
        CBallotElement probe(RECT{0, 0, kRoom, kRoom}, grid, padLeft, padTop, padRight, padBottom);
        const RECT content = probe.GetContentRect();
        int total = 0;
        if (mask & kTop) total += content.top;
        if (mask & kBottom) total += kRoom - content.bottom;
        if (mask & kLeft) total += content.left;
        if (mask & kRight) total += kRoom - content.right;
        return total;
    }
    // Without a grid only paddings given to the constructor count, since Padding turns -1 into 0
    // here.
    if (!grid) {
        int pads = 0;
        if (mask & kTop) pads += Padding(1);
        if (mask & kBottom) pads += Padding(3);
        if (mask & kLeft) pads += Padding(0);
        if (mask & kRight) pads += Padding(2);
        return pads;
    }
    const bool banded = grid->m_kind == 1 || grid->m_kind == 2;
    int total = 0;
    struct SideInfo {
        std::uint16_t bit;
        int band;
        int edge;  // index into paddings and margins
    };
    // The table ties each side bit to its padding and margin index, because the two run in
    // different orders. With an outline, bands of 5, margins of 2 and paddings of 3, top and
    // bottom together come to 2 x (1 + 5 + 3 + 2) = 22.
    const SideInfo sides[4] = {{kTop, BandHeight(), 1}, {kBottom, BandHeight(), 3}, {kLeft, BandWidth(), 0},
                               {kRight, BandWidth(), 2}};
    for (const SideInfo& s : sides) {
        if (!(mask & s.bit)) continue;
        if (grid->m_outline) total += 1;
        if (banded && (grid->m_sides & s.bit)) total += s.band;
        total += Padding(s.edge) + grid->m_margins[static_cast<std::size_t>(s.edge)];
    }
    return total;
}

// With an overhead of 22, a content height of 35 makes the element 57 high. The clip's bottom
// moves along, as otherwise the added part would be cut off when painting.
void CBallotElement::SetContentHeight(int height) {
    rect.bottom = rect.top + height + GetVerticalOverhead();
    clip.bottom = rect.bottom;
}

int CBallotElement::DrawFrame(QPainter& painter, const RECT& update, const QBrush* background,
                              const QBrush* foreground) {
    // work is started afresh on every call, since it still holds the result of the previous one.
    // An element without a grid returns 1 with work as its whole rectangle, so its background can
    // still be filled.
    work = rect;
    if (work.IsEmpty()) return 0;
    if (!grid) return 1;
    if (!background) background = grid->GetBackgroundBrush();
    if (!foreground) foreground = grid->GetForegroundBrush();
    if (grid->m_outline) {
        CColorStyle black(0);
        const RECT lines[4] = {{rect.left, rect.top, rect.right, rect.top + 1},
                               {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                               {rect.left, rect.top, rect.left + 1, rect.bottom},
                               {rect.right - 1, rect.top, rect.right, rect.bottom}};
        // Each line is a one-pixel rectangle that shares the element's clip. The colour lives on
        // the stack, which is enough because each line is drawn before the loop moves on.
        for (const RECT& l : lines) {
            CElementRect line;
            line.rect = l;
            line.clip = clip;
            line.color = &black;
            line.Draw(painter, update);
        }
        work.Deflate(1, 1, 1, 1);
    }
    const RECT outer = work;  // margins are measured from here
    const auto& m = grid->m_margins;
    work.Deflate(m[0], m[1], m[2], m[3]);

    if (grid->m_kind == 1) {
        const int band = BandHeight(), side = BandWidth(), inset = grid->m_inset;
        // A band along the top or bottom of work; the pieces outside the
        // inset are background.
        auto horizontal = [&](int top, int bottom) {
            FillPiece(painter, update, {work.left + inset, top, work.right - inset, bottom}, foreground);
            if (inset != 0) {
                FillPiece(painter, update, {rect.left, top, work.left + inset, bottom}, background);
                FillPiece(painter, update, {work.right - inset, top, rect.right, bottom}, background);
            }
        };
        auto vertical = [&](int left, int right) {
            FillPiece(painter, update, {left, work.top + inset, right, work.bottom - inset}, foreground);
            if (inset != 0) {
                FillPiece(painter, update, {left, rect.top, right, work.top + inset}, background);
                FillPiece(painter, update, {left, work.bottom - inset, right, rect.bottom}, background);
            }
        };
        // Both lambdas see work as the earlier bands left it. Top and bottom go first, so the side
        // bands run only between them and the corners belong to the horizontal bands.
        if (band > 0 && (grid->m_sides & kTop)) {
            if (rect.Height() < band) {
                horizontal(work.top, work.bottom);
                work.top = work.bottom;
            } else {
                horizontal(work.top, work.top + band);
                work.top += band;
            }
        }
        if (band > 0 && (grid->m_sides & kBottom)) {
            if (rect.Height() < band) {
                horizontal(work.top, work.bottom);
                work.bottom = work.top;
            } else {
                horizontal(work.bottom - band, work.bottom);
                work.bottom -= band;
            }
        }
        if (side > 0 && (grid->m_sides & kRight)) {
            if (rect.Width() < side) {
                vertical(work.left, work.right);
                work.right = work.left;
            } else {
                vertical(work.right - side, work.right);
                work.right -= side;
            }
        }
        if (side > 0 && (grid->m_sides & kLeft)) {
            if (rect.Width() < side) {
                vertical(work.left, work.right);
                work.left = work.right;
            } else {
                vertical(work.left, work.left + side);
                work.left += side;
            }
        }
    } else if (grid->m_kind == 2) {
        // The bevel gets the same rectangle and widths as in GetContentRect, which keeps the
        // painted bevel and the content area in step.
        CBevelElement bevel(work, grid->m_bevel, static_cast<std::int16_t>(grid->m_sideBand),
                            static_cast<std::int16_t>(grid->m_topBand), grid->m_sides,
                            static_cast<std::int16_t>(grid->m_inset));
        work = bevel.GetInnerRect();
        bevel.Draw(painter, update);
    }
    // The strips lie between outer, which already excludes the outline, and the area the margins
    // left. They overlap in the corners.
    if (grid->m_marginFill) {
        FillPiece(painter, update, {outer.left, outer.top, outer.left + m[0], outer.bottom}, background);
        FillPiece(painter, update, {outer.left, outer.top, outer.right, outer.top + m[1]}, background);
        FillPiece(painter, update, {outer.right - m[2], outer.top, outer.right, outer.bottom}, background);
        FillPiece(painter, update, {outer.left, outer.bottom - m[3], outer.right, outer.bottom}, background);
    }
    // The paddings are painted but not taken off work, so callers that need the content area
    // itself use GetContentRect.
    const int pl = Padding(0), pt = Padding(1), pr = Padding(2), pb = Padding(3);
    FillPiece(painter, update, {work.left, work.top, work.left + pl, work.bottom}, background);
    FillPiece(painter, update, {work.left, work.top, work.right, work.top + pt}, background);
    FillPiece(painter, update, {work.right - pr, work.top, work.right, work.bottom}, background);
    FillPiece(painter, update, {work.left, work.bottom - pb, work.right, work.bottom}, background);
    return 1;
}

// With a null background the frame still falls back to the grid's brush, but the area inside is
// left unfilled. The result is 1 whenever that area is visible, filled or not, and 0 for an empty
// element or one outside the update.
int CBallotElement::DrawBackground(QPainter& painter, const RECT& update, const QBrush* background,
                                   const QBrush* foreground) {
    if (!DrawFrame(painter, update, background, foreground)) return 0;
    RECT area = work.Cut(clip).Cut(update);
    if (!RectVisible(painter, area)) return 0;
    if (background) painter.fillRect(area.ToQRect(), *background);
    return 1;
}
