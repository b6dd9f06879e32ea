/*
 * Turns a keyboard style into a fixed set of key labels and serves touches on them. The
 * constructor lays the keys out once; Draw, OnLButtonDown and OnLButtonUp then work on the stored
 * rectangles. Keys and bars take their sizes from the same CellSize, which is what keeps the bars
 * in the gaps. No index of the pressed key is kept: a key is pressed when its text style is the
 * pressed one, so a press should be followed by its release before the next press.
 */
#include "ballot/keys/KeyGrid.h"

#include <QPainter>

#include "ballot/BallotWindow.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/KeyboardStyle.h"
#include "ballot/style/TextStyle.h"
#include "election/util/APPException.h"
#include "platform/qt/DrawnElementScope.h"

namespace {

// Runs while the base class is being built, ahead of the members, so a null style raises the error
// before anything reads through it.
CGridStyle* FrameGridOf(const CKeyboardStyle* style) {
    if (!style) ThrowInternalError();
    return style->m_frameGrid;
}

// Letters end after the 26th key; a key after the 36th ends its row.
constexpr int kLetterCount = 26;
constexpr int kFullRowLimit = 35;

}  // namespace

CKeyGrid::CKeyGrid(const RECT& r, int mode, CKeyboardStyle* style, int rows, int columns,
                   const std::string& bottomKeyCaption, const std::string& upperKeyCaption)
    : CBallotElement(r, FrameGridOf(style), -1, -1, -1, -1),
      m_style(style),
      m_rows(static_cast<std::int16_t>(mode == kNumericPad ? 4 : rows)),
      m_columns(static_cast<std::int16_t>(mode == kNumericPad ? 3 : columns)),
      m_mode(static_cast<std::int16_t>(mode)),
      m_bottomKeyCaption(bottomKeyCaption),
      m_upperKeyCaption(upperKeyCaption) {
    // Needs the style, the mode, the counts and both captions, so it has to stay in the body,
    // after the members are set.
    BuildKeys();
}

// Just -1 defers to the style; 0 is kept and gives a grid without keys. The style's counts and gap
// must not change while the grid lives, because bars are worked out at each draw but keys were
// placed once.
int CKeyGrid::Rows() const { return m_rows == -1 ? m_style->m_rows : m_rows; }

int CKeyGrid::Columns() const { return m_columns == -1 ? m_style->m_columns : m_columns; }

// With 4 rows, a gap of 4 and a content height of 303, the three gaps take 12 and a key is 291 / 4
// = 72 high, leaving 3 pixels at the bottom. Without rows or columns the gap is 0 too, which makes
// DrawBars stop.
CKeyGrid::Cell CKeyGrid::CellSize(const RECT& content) const {
    const int r = Rows(), c = Columns();
    if (r <= 0 || c <= 0) return {};
    const int g = m_style->m_keyGap;
    return {(content.bottom - (r - 1) * g - content.top) / r, (content.right - (c - 1) * g - content.left) / c, g};
}

void CKeyGrid::AddKey(int left, int top, int right, int bottom, const std::string& caption) {
    m_keys.push_back(std::make_unique<CLabelElement>(left, top, right, bottom, caption, m_style->m_keyText));
}

void CKeyGrid::BuildKeys() {
    const RECT content = GetContentRect();
    if (Rows() <= 0 || Columns() <= 0) return;  // a grid without cells has no keys
    const Cell cell = CellSize(content);
    const int r = Rows(), c = Columns(), g = cell.gap, h = cell.height, w = cell.width;
    const int L = content.left, T = content.top;

    unsigned char next = m_mode == kNumericPad ? '1' : 'A';
    int made = 0;
    bool lettersDone = false;
    int y = T;
    for (int row = 0; row < r && !lettersDone; ++row) {
        int x = L;
        for (int column = 0; column < c; ++column) {
            AddKey(x, y, x + w, y + h, std::string(1, static_cast<char>(next)));
            x += w + g;
            ++next;
            ++made;
            // The count replaces the character that ++next has just produced: after '9' would come
            // ':', after ',' would come '-', and after '0' would come '1'. The twelve keys fill
            // the 4 by 3 cells exactly.
            if (m_mode == kNumericPad && made == 9) next = ',';
            if (m_mode == kNumericPad && made == 10) next = '0';
            if (m_mode == kNumericPad && made == 11) next = '-';
            // The break leaves the inner loop alone; lettersDone is what stops the remaining rows.
            if (made == kLetterCount && m_mode == kLetters) {
                lettersDone = true;
                break;
            }
            if (made == kLetterCount && m_mode == kLettersAndDigits) next = '0';
            // Tested after the count has gone up, so with 10 columns the fourth row stops at its
            // sixth key, the 36th.
            if (made > kFullRowLimit) break;
        }
        y += h + g;
    }

    if (m_mode == kLetters) {
        // The wide keys come after the letters, whether or not all 26 fitted.
        const int upperLeft = L + (c - 2) * (w + g), upperTop = T + (r - 2) * (h + g);
        // For 10 columns of 50 pixels, a gap of 4 and a left edge of 0, this key runs from 432 to
        // 536, across two cells and the gap between them. The bottom key runs from 54 to 486.
        AddKey(upperLeft, upperTop, upperLeft + 2 * w + g, upperTop + h, m_upperKeyCaption);
        const int bottomTop = T + (r - 1) * (h + g);
        AddKey(L + (w + g), bottomTop, L + (c - 1) * (w + g), bottomTop + h, m_bottomKeyCaption);
    }
}

int CKeyGrid::Draw(QPainter& painter, const RECT& update) {
    const CDrawnElementScope drawing(painter, "keyboard", rect.ToQRect());
    const QBrush* background = grid ? grid->GetBackgroundBrush() : nullptr;
    const QBrush* foreground = grid ? grid->GetForegroundBrush() : nullptr;
    // The frame goes first because the bars and keys are painted on top of it; without a frame
    // grid both brushes are null.
    if (DrawBackground(painter, update, background, foreground) != 1) return 0;
    DrawBars(painter, update, GetContentRect());
    for (const auto& key : m_keys) key->Draw(painter, update);
    return 1;
}

void CKeyGrid::DrawBars(QPainter& painter, const RECT& update, const RECT& content) const {
    const Cell cell = CellSize(content);
    if (!m_style->m_gapColor || cell.gap == 0) return;  // a gap of 0 leaves bars without area
    const QBrush& brush = m_style->m_gapColor->GetBrush();
    auto fill = [&](const RECT& bar) {
        const RECT area = bar.Cut(clip).Cut(update);
        if (!area.IsEmpty()) painter.fillRect(area.ToQRect(), brush);
    };
    const int L = content.left, T = content.top, R = content.right, B = content.bottom;
    for (int i = 1; i < Rows(); ++i) {
        // Bar i lies below i keys and i - 1 earlier gaps: with keys 72 high and a gap of 4, the
        // bars start 72, 148 and 224 below the content's top.
        const int top = T + i * cell.height + (i - 1) * cell.gap;
        fill({L, top, R, top + cell.gap});
    }
    for (int j = 1; j < Columns(); ++j) {
        const int left = L + j * cell.width + (j - 1) * cell.gap;
        fill({left, T, left + cell.gap, B});
    }
}

// The style is the record of the press, so it changes even without a window; just the repaint
// request is skipped. The two text styles must be different objects, or OnLButtonUp would take the
// first key for the pressed one.
void CKeyGrid::ShowKey(CBallotWindow* window, CLabelElement& key, bool pressed) const {
    key.SetStyle(pressed ? m_style->m_pressedKeyText : m_style->m_keyText);
    if (window) window->InvalidateRect(key.rect.ToQRect(), false);
}

std::string CKeyGrid::OnLButtonDown(CBallotWindow* window, QPoint point) {
    for (const auto& key : m_keys) {
        if (!key->rect.Contains(point.x(), point.y())) continue;
        ShowKey(window, *key, true);
        return key->text;
    }
    return {};
}

void CKeyGrid::OnLButtonUp(CBallotWindow* window) {
    for (const auto& key : m_keys) {
        // Finds the key by its style and not by the touch point, so a finger that slid off still
        // releases the key it pressed.
        if (key->style != m_style->m_pressedKeyText) continue;
        ShowKey(window, *key, false);
        return;
    }
}
