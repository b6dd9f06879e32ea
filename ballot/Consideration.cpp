/*
 * Builds, stacks and paints one row of an issue: title and header, then the lines beside the vote
 * box, then the footer. The constructor and AddLine make the texts without height; Layout stacks
 * them and sets column, which is what IsLaidOut tests. Before that, SetState records the state
 * without passing it on, and Layout hands it to the parts through ApplyState. Once laid out,
 * MoveTo shifts the row without measuring it again.
 */
#include "ballot/Consideration.h"

#include "ballot/style/GridStyle.h"
#include "ballot/style/SelectStyle.h"
#include "ballot/style/TextStyle.h"
#include "ballot/style/VoteBoxStyle.h"
#include "ballot/style/VoteStyle.h"

#include <algorithm>
#include <initializer_list>

static CGridStyle* GridOf(const CVoteStyle* style) { return style ? style->m_grid : nullptr; }

int CConsideration::BoxAreaWidth() const {
    return voteStyle && voteStyle->m_voteBox ? voteStyle->m_voteBox->m_boxAreaWidth : 40;
}

// A state text's left padding: its grid's, plus the vote box's area when
// the text is aligned to the top row, so it stands beside the box.
static int IndentFor(const CSelectStyle* select, int boxArea) {
    // Only the style for state 0 is asked, so the indent does not shift when the state changes.
    // Padding 4 with alignment 2 and a box area of 40 gives 44.
    const CTextStyle* normal = TextStyleForState(select, 0);
    int pad = normal && normal->m_grid ? normal->m_grid->m_padding[0] : 0;
    if (normal && normal->m_alignment >= 1 && normal->m_alignment <= 3) pad += boxArea;
    return pad;
}

CConsideration::CConsideration(int left, int top, int width, bool writeIn, int pos, const std::string& title,
                               const std::string& header, const std::string& footer, CVoteStyle* style,
                               int initialState)
    : CBallotElement(left, top, left + width, top, GridOf(style)),
      isWriteIn(writeIn ? 1 : 0),
      position(pos),
      state(initialState),
      voteStyle(style) {
    const RECT content = GetContentRect();
    const int boxArea = BoxAreaWidth();
    const int boxHeight = style && style->m_voteBox ? style->m_voteBox->m_boxHeight : 20;
    voteBox = std::make_unique<CVoteBox>(content.left, content.top, content.left + boxArea, content.top + boxHeight,
                                         style ? style->m_voteBox : nullptr, state);
    auto makeText = [&](CSelectStyle* select, const std::string& t) {
        return std::make_unique<CStateText>(content.left, content.top, content.right, content.top, select, t,
                                            IndentFor(select, boxArea));
    };
    titleText = makeText(style ? style->m_title : nullptr, title);
    headerText = makeText(style ? style->m_header : nullptr, header);
    footerText = makeText(style ? style->m_footer : nullptr, footer);
}

int CConsideration::AddLine(const std::string& lineText, const std::string& byLineText) {
    const RECT content = GetContentRect();
    // The line starts at the vote box's right edge; if the box is wider than the content, the line
    // is 0 wide and not negative.
    const int left = voteBox->rect.right, right = std::max(left, content.right);
    auto block = std::make_unique<CConsiderationBlock>();
    block->rect = {left, content.top, right, content.top};
    if (!lines.empty())
        block->separator =
            std::make_unique<CStateLabel>(left, content.top, right - left, voteStyle ? voteStyle->m_separator : nullptr);
    block->text = std::make_unique<CStateText>(left, content.top, right, content.top,
                                               voteStyle ? voteStyle->m_line : nullptr, lineText);
    if (!byLineText.empty())
        block->byLine = std::make_unique<CStateText>(left, content.top, right, content.top,
                                                     voteStyle ? voteStyle->m_byLine : nullptr, byLineText);
    block->blankText = lineText;
    block->SetState(state);
    lines.push_back(std::move(block));
    return static_cast<int>(lines.size()) - 1;
}

void CConsideration::ApplyState() {
    voteBox->SetState(state);
    titleText->SetState(state);
    headerText->SetState(state);
    footerText->SetState(state);
    for (auto& line : lines) line->SetState(state);
}

int CConsideration::SetState(int newState) {
    // Only 0 and 1 swap on a toggle, so a touch leaves a blocked row at 2.
    if (newState == -1) {
        if (state == 0) state = 1;
        else if (state == 1) state = 0;
    } else {
        state = newState;
    }
    // The state is already the new one here, so unmarking and blocking both wipe the typed names.
    // The stored value goes even before layout, but the text is set again only when the row is
    // laid out and shows something else.
    if (isWriteIn && state != 1) {
        // The line shows again the blank text it was built with.
        for (auto& line : lines) {
            line->value.clear();
            if (IsLaidOut() && line->text->text != line->blankText) line->text->SetText(line->blankText);
        }
    }
    if (IsLaidOut()) ApplyState();
    return state;
}

// Changes only what is shown. The name kept by SetWriteInValue is separate, so a caller that wants
// both must set both.
bool CConsideration::SetLineText(int line, const std::string& lineText) {
    if (line < 0 || line >= GetLineCount()) return false;
    lines[static_cast<std::size_t>(line)]->text->SetText(lineText);
    return true;
}

bool CConsideration::SetWriteInValue(int line, const std::string& name) {
    if (line < 0 || line >= GetLineCount()) return false;
    lines[static_cast<std::size_t>(line)]->value = name;
    return true;
}

std::string CConsideration::GetWriteInValue(int line) const {
    if (line < 0 || line >= GetLineCount()) return {};
    return lines[static_cast<std::size_t>(line)]->value;
}

bool CConsideration::HasParty(std::uint32_t partyId) const {
    return std::find(parties.begin(), parties.end(), partyId) != parties.end();
}

int CConsideration::Layout(QPainter& /*painter*/, int columnIndex, int left, int top, int width) {
    // The height is provisional, there to get a content rectangle from; SetContentHeight sets the
    // final one when the parts have been stacked.
    SetRect(left, top, left + width, top + 2 * BandHeight());
    const RECT content = GetContentRect();
    // Each text starts 1 pixel high, Fit settles its bottom, and that bottom is where the next
    // part begins.
    auto place = [](CTextElement& t, int l, int y, int r) {
        t.SetRect(l, y, r, y + 1);
        t.Fit();
        return t.rect.bottom;
    };
    int y = place(*titleText, content.left, content.top, content.right);
    const int headerBottom = y = place(*headerText, content.left, y, content.right);
    const int boxArea = BoxAreaWidth();
    const int lineLeft = std::min(content.left + boxArea, content.right);
    for (auto& line : lines) {
        const int lineTop = y;
        if (line->separator) {
            const int h = line->separator->rect.Height();
            line->separator->SetRect(lineLeft, y, content.right, y + h);
            y += h;
        }
        y = place(*line->text, lineLeft, y, content.right);
        if (line->byLine) y = place(*line->byLine, lineLeft, y, content.right);
        line->rect = {lineLeft, lineTop, content.right, y};
    }
    const int boxHeight = voteStyle && voteStyle->m_voteBox ? voteStyle->m_voteBox->m_boxHeight : 20;
    // The filler of an earlier layout has to go first, as the new lines may fill the box height.
    // With the header ending at 100, a box height of 20 and lines down to 112, the filler covers
    // 112 to 120.
    filler.SetRect(0, 0, 0, 0);
    if (y < headerBottom + boxHeight) {
        filler.SetRect(lineLeft, y, content.right, headerBottom + boxHeight);
        y = headerBottom + boxHeight;
    }
    // The box stretches down to the end of the lines and filler, so it has to wait for their final
    // y.
    voteBox->SetRect({content.left, headerBottom, lineLeft, y});
    y = place(*footerText, content.left, y, content.right);
    SetContentHeight(y - titleText->rect.top);
    // A column other than -1 marks the row as laid out; ApplyState then brings the parts up to any
    // state set before.
    column = columnIndex;
    ApplyState();
    return rect.Height();
}

void CConsideration::Draw(QPainter& painter, const RECT& update) {
    if (!Intersects(update)) return;
    const QBrush* bg = grid ? grid->GetBackgroundBrush() : nullptr;
    const QBrush* fg = grid ? grid->GetForegroundBrush() : nullptr;
    if (!DrawBackground(painter, update, bg, fg)) return;
    titleText->Draw(painter, update);
    headerText->Draw(painter, update);
    voteBox->Draw(painter, update);
    for (auto& line : lines) line->Draw(painter, update);
    // The room below short lines takes the row's state, as the lines do.
    if (!filler.rect.IsEmpty()) {
        // The first line's text stands for them all; with no line or no brush the row's own
        // background is used.
        const CGridStyle* lineGrid = lines.empty() ? nullptr : lines.front()->text->grid;
        const QBrush* lineBg = lineGrid ? lineGrid->GetBackgroundBrush() : nullptr;
        filler.Fill(painter, update, lineBg ? lineBg : bg);
    }
    footerText->Draw(painter, update);
}

void CConsideration::MoveTo(int columnIndex, int left, int top) {
    // The shift is measured from where the row stands, so the parts keep their places relative to
    // it. The column is set before the early return because the row may change column without
    // changing place.
    const int dx = left - rect.left, dy = top - rect.top;
    column = columnIndex;
    if (dx == 0 && dy == 0) return;
    Offset(dx, dy);
    work.Offset(dx, dy);
    // Offset moves one element's rect and clip and nothing that element owns, so the vote box's
    // mark has to be listed too.
    for (CElementRect* e : std::initializer_list<CElementRect*>{titleText.get(), headerText.get(), footerText.get(),
                                                                 voteBox.get(), voteBox->mark.get(), &filler})
        if (e) e->Offset(dx, dy);
    for (auto& line : lines) {
        line->rect.Offset(dx, dy);
        for (CElementRect* e : std::initializer_list<CElementRect*>{line->text.get(), line->byLine.get(),
                                                                     line->separator.get()})
            if (e) e->Offset(dx, dy);
    }
}
