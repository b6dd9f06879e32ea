/*
 * Shows a state as a small mark centred in a larger box. SetRect and SetState pass each change on
 * to the mark, so the two stay aligned and in the same state.
 */
#include "ballot/VoteBox.h"

#include "ballot/style/GridStyle.h"
#include "ballot/style/VoteBoxStyle.h"

static CSelectStyle* SelectOf(const CVoteBoxStyle* style) { return style ? style->m_select : nullptr; }

CVoteBox::CVoteBox(int left, int top, int right, int bottom, CVoteBoxStyle* style, int state)
    : CStateLabel(left, top, right, bottom, SelectOf(style), ""), voteBoxStyle(style) {
    const int w = style ? style->m_boxWidth : 20, h = style ? style->m_boxHeight : 20;
    mark = std::make_unique<CStateLabel>(0, 0, w, h, SelectOf(style), "");
    // Both calls below use the mark, so it must exist first.
    SetRect({left, top, right, bottom});
    SetState(state);
}

void CVoteBox::SetRect(const RECT& r) {
    CStateLabel::SetRect(r);
    const int w = mark->rect.Width(), h = mark->rect.Height();
    // An odd remainder goes right and below: a mark 20 wide in a box of 31 starts 5 in and leaves
    // 6.
    const int left = r.left + (r.Width() - w) / 2, top = r.top + (r.Height() - h) / 2;
    mark->SetRect(left, top, left + w, top + h);
}

void CVoteBox::SetState(int state) {
    CStateLabel::SetState(state);
    mark->SetState(state);
    mark->text = voteBoxStyle ? voteBoxStyle->GetMark(state) : std::string(state == 1 ? "o" : "x");
}

void CVoteBox::Draw(QPainter& painter, const RECT& update) {
    if (!Intersects(update)) return;
    Fill(painter, update, grid ? grid->GetBackgroundBrush() : nullptr);
    mark->Draw(painter, update);
}
