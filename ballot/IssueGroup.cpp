/*
 * Runs one ticket's issues as a single ordered list: touches, drawing, hit tests and layout walk
 * it from the front. Layout comes first, because it gives each issue the page that the other walks
 * compare with the shown page. A touch changes its own issue first, and its result then decides
 * what happens to the others. Marks and blocks set across issues go through ToggleConsideration,
 * so the core rule also sees changes the voter did not make by hand. Hidden copies stay out of
 * touch, drawing and placing, and get their marks from MirrorSelections.
 */
#include "ballot/IssueGroup.h"

#include "ballot/style/IssueGroupStyle.h"

CIssueGroup::CIssueGroup(const RECT& place, CColumnSet* columnSet, CIssueGroupStyle* style,
                         const std::string& header1, const std::string& header2, const std::string& footer)
    : columns(columnSet), groupStyle(style) {
    // Each text starts with no height, top and bottom both at place.top, until Layout fits it.
    // Without a group style the elements still exist, with a null text style.
    auto make = [&](CTextStyle* textStyle, const std::string& t) {
        return std::make_unique<CTextElement>(place.left, place.top, place.right, place.top, t, textStyle);
    };
    groupHeader1 = make(style ? style->m_firstHeader : nullptr, header1);
    groupHeader2 = make(style ? style->m_secondHeader : nullptr, header2);
    groupFooter = make(style ? style->m_footer : nullptr, footer);
}

CIssue* CIssueGroup::GetIssue(int index) const {
    return index >= 0 && index < GetIssueCount() ? issues[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int64_t CIssueGroup::OnTouch(CBallotWindow* window, QPoint point, int shownPage) {
    for (auto& issue : issues) {
        // Hidden copies are never shown, so never touched through the screen.
        if (issue->page != shownPage || issue->GetRuleKind() == CIssue::kHiddenCopy) continue;
        // -1 means either that no consideration was hit or that the issue is still open. Both let
        // the search go on and run no group rule, so a selector below its maximum does not yet
        // affect the others.
        const std::int64_t result = issue->Touch(window, point);
        if (result == -1) continue;
        ApplyGroupRule(window, shownPage, *issue, result);
        return result;
    }
    return -1;
}

void CIssueGroup::SetAll(CBallotWindow* window, int shownPage, CIssue& issue, int state) {
    // The lock has to go first, since a locked issue answers kLocked. It is not restored here; a
    // caller that wants it sets it afterwards.
    issue.locked = 0;
    for (int i = 0; i < issue.GetConsiderationCount(); ++i) issue.ToggleConsideration(window, shownPage, i, state);
}

// A party with more candidates in the issue than the voter may choose
// cannot be marked for the voter: that would be an overvote. The issue is
// then left cleared for the voter to choose in.
bool CIssueGroup::CanFollowParty(const CIssue& issue, std::uint32_t party) {
    // With maxSelections 2, two candidates of the party can be followed and three cannot. No
    // candidates at all also passes: under kPartyLock each consideration then gets state 2 and the
    // issue is locked.
    std::uint32_t candidates = 0;
    for (const auto& c : issue.considerations) candidates += c->HasParty(party) ? 1 : 0;
    return candidates <= issue.maxSelections;
}

void CIssueGroup::ApplyGroupRule(CBallotWindow* window, int shownPage, const CIssue& touched, std::int64_t result) {
    const auto party = static_cast<std::uint32_t>(result);
    switch (touched.GetRuleKind()) {
        case CIssue::kPartySelector:
            if (result == CIssue::kUnmarked) {
                for (auto& issue : issues) {
                    const int kind = issue->GetRuleKind();
                    if (kind == CIssue::kPartySelector || kind == CIssue::kPartyFollowing)
                        SetAll(window, shownPage, *issue, 0);
                }
                return;
            }
            for (auto& issue : issues) {
                if (issue->GetRuleKind() != CIssue::kPartyFollowing) continue;
                // Clearing comes before the check and the marking, so earlier marks do not use up
                // the maximum, and an issue that cannot follow is left empty and unlocked.
                SetAll(window, shownPage, *issue, 0);
                if (!CanFollowParty(*issue, party)) continue;
                const bool partyLock = (issue->voteType & CIssue::kPartyLock) != 0;
                for (int i = 0; i < issue->GetConsiderationCount(); ++i) {
                    if (issue->GetConsideration(i)->HasParty(party))
                        issue->ToggleConsideration(window, shownPage, i, 1);
                    else if (partyLock)
                        issue->ToggleConsideration(window, shownPage, i, 2);
                }
            }
            // Locking waits for a second pass because the marks above need unlocked issues. It
            // looks at the kPartyLock bit of issues of every kind, not only the following ones.
            for (auto& issue : issues) {
                if (!(issue->voteType & CIssue::kPartyLock)) continue;
                // An issue left to the voter is not locked.
                if (issue->GetRuleKind() == CIssue::kPartyFollowing && !CanFollowParty(*issue, party)) continue;
                issue->locked = 1;
            }
            return;
        case CIssue::kControlling:
            for (auto& issue : issues)
                if (issue->GetRuleKind() == CIssue::kControlled)
                    SetAll(window, shownPage, *issue, result == CIssue::kUnmarked ? 2 : 0);
            return;
        default:
            return;
    }
}

int CIssueGroup::MirrorSelections(CBallotWindow* window, int shownPage, int source) {
    const CIssue* from = GetIssue(source);
    if (!from) return -1;
    for (auto& copy : issues) {
        if (copy->GetRuleKind() != CIssue::kHiddenCopy) continue;
        // Considerations pair up by array index, not display position; those beyond the shorter
        // list stay as they are.
        const int count = std::min(copy->GetConsiderationCount(), from->GetConsiderationCount());
        for (int j = 0; j < count; ++j) {
            const CConsideration* s = from->GetConsideration(j);
            CConsideration* d = copy->GetConsideration(j);
            // Only state 1 is carried over; a source state of 2 becomes 0 in the copy.
            copy->ToggleConsideration(window, shownPage, j, s->GetState() == 1 ? 1 : 0);
            if (d->IsWriteIn())
                for (int line = 0; line < std::min(d->GetLineCount(), s->GetLineCount()); ++line)
                    d->SetWriteInValue(line, s->GetWriteInValue(line));
        }
    }
    return 0;
}

void CIssueGroup::Reset() {
    for (auto& issue : issues) issue->Reset();
}

// For the kinds hidden, ordinary, ordinary, hidden, the first shown is 1 and the last is 2, so
// group texts never attach to a copy.
int CIssueGroup::FirstShownIssue() const {
    for (int i = 0; i < GetIssueCount(); ++i)
        if (issues[static_cast<std::size_t>(i)]->GetRuleKind() != CIssue::kHiddenCopy) return i;
    return -1;
}

int CIssueGroup::LastShownIssue() const {
    for (int i = GetIssueCount() - 1; i >= 0; --i)
        if (issues[static_cast<std::size_t>(i)]->GetRuleKind() != CIssue::kHiddenCopy) return i;
    return -1;
}

void CIssueGroup::Draw(QPainter& painter, const RECT& update, int shownPage) {
    // First and last are taken over the whole group, not the shown page, so a page with only
    // middle issues shows no group texts.
    const int first = FirstShownIssue(), last = LastShownIssue();
    for (int i = 0; i < GetIssueCount(); ++i) {
        CIssue& issue = *issues[static_cast<std::size_t>(i)];
        if (issue.page != shownPage || issue.GetRuleKind() == CIssue::kHiddenCopy) continue;
        issue.Draw(painter, update, groupHeader1.get(), groupHeader2.get(), groupFooter.get(), i == first,
                   i == last);
    }
}

void CIssueGroup::Layout(CLayoutMeasure& measure, int page, int column, int y) {
    startPage = page;
    startColumn = column;
    startY = y;
    const int first = FirstShownIssue(), last = LastShownIssue();
    for (int i = 0; i < GetIssueCount(); ++i) {
        CIssue& issue = *issues[static_cast<std::size_t>(i)];
        if (issue.GetRuleKind() == CIssue::kHiddenCopy) {
            issue.page = page;
            continue;
        }
        issue.Layout(measure, page, column, y, groupHeader1.get(), groupHeader2.get(), groupFooter.get(),
                     i == first, i == last);
        // An issue without a page gives no position to continue from. The group then ends where
        // the previous issue ended, and later issues keep their old places.
        if (issue.page == -1) break;
        page = issue.page;
        column = issue.endColumn;
        y = issue.endY;
    }
    endPage = page;
    endColumn = column;
    endY = y;
}

CConsideration* CIssueGroup::HitTest(QPoint point, int shownPage) const {
    for (const auto& issue : issues) {
        if (issue->page != shownPage || issue->GetRuleKind() == CIssue::kHiddenCopy) continue;
        if (CConsideration* c = issue->HitTest(point)) return c;
    }
    return nullptr;
}
