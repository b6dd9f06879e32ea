/*
 * Applies the voting rules of one issue and draws it across the columns it occupies. A touch goes
 * from Touch to ToggleConsideration, which changes one consideration, then counts the marks and
 * blocks or frees the others. Draw shows the considerations in the order GetRotatedIndex gives,
 * while touches and toggles use array indexes. One frame element is placed anew around each part
 * in turn, so its rectangle changes during Draw.
 */
#include "ballot/Issue.h"

#include <vector>

#include "ballot/BallotWindow.h"
#include "ballot/ColumnSet.h"
#include "ballot/style/IssueStyle.h"

static CGridStyle* GridOf(const CIssueStyle* s) { return s ? s->m_grid : nullptr; }

CIssue::CIssue(const RECT& place, CColumnSet* columnSet, CIssueStyle* style, const std::string& titleText,
               const std::string& sectionHeader, const std::string& bodyText, const std::string& footerText,
               std::uint32_t type, std::uint32_t maximum, std::int32_t rotationOffset)
    : frame(place, GridOf(style)),
      columns(columnSet),
      issueStyle(style),
      voteType(type),
      maxSelections(maximum),
      rotation(rotationOffset) {
    const RECT content = frame.GetContentRect();
    auto make = [&](CTextStyle* textStyle, const std::string& t) {
        return std::make_unique<CTextElement>(content.left, content.top, content.right, content.top, t, textStyle);
    };
    title = make(style ? style->m_title : nullptr, titleText);
    header = make(style ? style->m_sectionHeader : nullptr, sectionHeader);
    body = make(style ? style->m_body : nullptr, bodyText);
    footer = make(style ? style->m_footer : nullptr, footerText);
}

CConsideration* CIssue::GetConsideration(int index) const {
    return index >= 0 && index < GetConsiderationCount() ? considerations[static_cast<std::size_t>(index)].get()
                                                         : nullptr;
}

CConsideration* CIssue::HitTest(QPoint point) const {
    for (const auto& c : considerations)
        if (c->rect.Contains(point.x(), point.y())) return c.get();
    return nullptr;
}

int CIssue::Touch(CBallotWindow* window, QPoint point) {
    // A miss leaves index at -1, which ToggleConsideration answers with kStillOpen. Passing the
    // issue's own page as the shown one lets the changes repaint.
    int index = -1;
    for (int i = 0; i < GetConsiderationCount(); ++i) {
        if (considerations[static_cast<std::size_t>(i)]->rect.Contains(point.x(), point.y())) {
            index = i;
            break;
        }
    }
    return static_cast<int>(ToggleConsideration(window, page, index, -1));
}

void CIssue::Invalidate(CBallotWindow* window, int shownPage, const CConsideration& c) const {
    if (window && page == shownPage) window->InvalidateRect(c.rect.ToQRect(), false);
}

std::int64_t CIssue::ToggleConsideration(CBallotWindow* window, int shownPage, int index, int requested) {
    CConsideration* touched = GetConsideration(index);
    if (!touched) return kStillOpen;
    if (locked) return kLocked;
    const int c = touched->SetState(requested);
    // A hidden copy takes the state and stops: no marks are counted, no others blocked and nothing
    // repainted.
    if (GetRuleKind() == kHiddenCopy) return c == 0 ? kUnmarked : kMaximumReached;
    Invalidate(window, shownPage, *touched);
    // Taking a mark away leaves room for another, so every blocked consideration opens again.
    if (c == 0) {
        for (auto& other : considerations) {
            if (other->GetState() == 2) {
                other->SetState(0);
                Invalidate(window, shownPage, *other);
            }
        }
        return kUnmarked;
    }
    if (c != 1) return kStillOpen;
    // The one just marked is counted too. With maxSelections 2, the first mark gives 1 and leaves
    // the issue open; the second gives 2 and blocks the rest.
    std::uint32_t marked = 0;
    for (const auto& other : considerations) marked += other->GetState() == 1 ? 1 : 0;
    if (marked < maxSelections) return kStillOpen;
    for (auto& other : considerations) {
        if (other->GetState() != 1) {
            // Blocking a write-in through SetState also clears its typed names.
            other->SetState(2);
            Invalidate(window, shownPage, *other);
        }
    }
    if (voteType & kLockAtMaximum) locked = 1;
    // A party selector answers with the first party of the choice just marked, or 0 if it has
    // none, in place of a rule result.
    if (GetRuleKind() == kPartySelector) return touched->parties.empty() ? 0 : touched->parties.front();
    return kMaximumReached;
}

// Turns a place in the shown order into an array index. Positions 0, 1 and 3 with modulus 4 and
// rotation 6 give t 2; the first position of 2 or more is the third, so the order is 2, 0, 1.
int CIssue::GetRotatedIndex(int p) const {
    const CConsideration* shown = GetConsideration(p);
    if (!shown || rotationModulus == 0) return p;
    // The considerations that rotate, in array order; write-ins follow them
    // unrotated.
    std::vector<int> rotating, writeIns;
    for (int i = 0; i < GetConsiderationCount(); ++i)
        (considerations[static_cast<std::size_t>(i)]->IsWriteIn() ? writeIns : rotating).push_back(i);
    const int k = static_cast<int>(rotating.size());
    // With nothing to rotate, k is 0 and every p ends here, so the modulo by k below never divides
    // by zero.
    if (p >= k) return writeIns[static_cast<std::size_t>(p - k)];
    const std::int64_t modulus = rotationModulus;
    std::int64_t t = static_cast<std::int64_t>(rotation) % modulus;
    if (t < 0) t += modulus;
    // The first shown is the first whose position is t or more; the others
    // follow it in array order, round to the start. Every consideration is
    // shown once, whatever positions were skipped.
    int first = 0;
    for (int j = 0; j < k; ++j) {
        if (considerations[static_cast<std::size_t>(rotating[static_cast<std::size_t>(j)])]->position >= t) {
            first = j;
            break;
        }
    }
    return rotating[static_cast<std::size_t>((first + p) % k)];
}

void CIssue::Reset() {
    // Going through SetState also blanks the write-ins, as none is left marked.
    for (auto& c : considerations) c->SetState(0);
}

RECT CIssue::ColumnSpan(int column) const {
    if (const CColumn* col = columns ? columns->GetAt(column) : nullptr) {
        // A temporary column with the same rectangle and grid yields the area inside the column's
        // frame; only left and right are handed back.
        CColumn copy(col->rect, col->grid);
        const RECT content = copy.GetContentRect();
        return {content.left, 0, content.right, 0};
    }
    return {frame.rect.left, 0, frame.rect.right, 0};
}

void CIssue::Draw(QPainter& painter, const RECT& update, CTextElement* groupHeader1, CTextElement* groupHeader2,
                  CTextElement* groupFooter, bool firstOfGroup, bool lastOfGroup) {
    if (GetRuleKind() == kHiddenCopy) return;
    if (errorLabel) {
        errorLabel->Draw(painter, update);
        return;
    }
    const int topOverhead = frame.GetOverhead(1);
    // The layout placed the group's texts above the first issue and below
    // the last; an empty one has no place.
    if (firstOfGroup)
        for (CTextElement* h : {groupHeader1, groupHeader2})
            if (h && !h->text.empty()) h->Draw(painter, update);

    // The issue is drawn in parts, one per column it runs through; each part
    // gets the issue frame around what was drawn in it.
    int partColumn = startColumn;
    int partTop = title->rect.top;
    int partBottom = title->rect.top;
    // A part's height is known only when it is finished, so its frame is drawn after the contents.
    // A part from 100 to 340 with an overhead of 8 gets a frame starting at 92 and a content
    // height of 240.
    auto closePart = [&]() {
        const RECT span = ColumnSpan(partColumn);
        frame.SetRect(span.left, partTop - topOverhead, span.right, partTop - topOverhead);
        frame.SetContentHeight(partBottom - partTop);
        frame.DrawFrame(painter, update);
    };
    auto drawText = [&](CTextElement& t) {
        t.Draw(painter, update);
        partBottom = std::max(partBottom, t.rect.bottom);
    };
    drawText(*title);
    auto drawCopies = [&](std::vector<std::unique_ptr<CTextElement>>& copies) {
        // Each further copy belongs to the next column, so the part is closed between copies. The
        // last one's part stays open for whatever follows in that column.
        for (std::size_t i = 0; i < copies.size(); ++i) {
            drawText(*copies[i]);
            if (i + 1 < copies.size()) {
                closePart();
                ++partColumn;
                partTop = partBottom = copies[i + 1]->rect.top;
            }
        }
    };
    drawCopies(headerCopies);
    drawCopies(bodyCopies);
    for (int p = 0; p < GetConsiderationCount(); ++p) {
        CConsideration* c = GetConsideration(GetRotatedIndex(p));
        if (c->column != -1 && partColumn != -1 && c->column != partColumn) {
            closePart();
            partColumn = c->column;
            partTop = partBottom = c->rect.top;
        }
        c->Draw(painter, update);
        partBottom = std::max(partBottom, c->rect.bottom);
    }
    // The footer belongs to the last part and must be drawn before that part is closed, or the
    // frame would not reach down around it.
    drawText(*footer);
    closePart();

    if (lastOfGroup && groupFooter && !groupFooter->text.empty()) groupFooter->Draw(painter, update);
}
