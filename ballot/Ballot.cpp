/*
 * Builds a tree of groups, issues and considerations that callers address by index, places it over
 * columns and pages, paints it, and passes touches down to it. The nodes are first given a
 * provisional place, because real positions need text measuring; a Layout call then works out
 * header, footer, columns, filler and navigation bar, in that order, and lets the groups flow
 * through the columns. The member page ties the rest together: Draw, the hit tests and the
 * navigation bar all read it, and TurnPage and Reset change it. Issues have to be laid out before
 * GetLastPage, and so page turning, gives a meaningful answer.
 */
#include "ballot/Ballot.h"

#include <QImage>
#include <QPainter>

#include "ballot/BallotLayout.h"
#include "ballot/BallotWindow.h"
#include "ballot/LayoutMeasure.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/IssueGroupStyle.h"
#include "ballot/style/IssueStyle.h"

// The style may be null; grids and text styles are then null too. Both texts start as rectangles
// of zero height at the top of the content area, and the height read back from the footer is the
// one its text element gave itself. Only then can the footer be moved to the bottom edge.
CBallot::CBallot(CBallotWindow* w, CBallotStyle* style, const RECT& client, const std::string& headerText,
                 const std::string& footerText, int firstPage, bool replace, const std::string& token,
                 const std::string& value)
    : frame(client, style ? style->m_ballotGrid : nullptr), window(w), ballotStyle(style), page(firstPage) {
    const RECT content = frame.GetContentRect();
    header = std::make_unique<CTextElement>(content.left, content.top, content.right, content.top, headerText,
                                            style ? style->m_headerText : nullptr, nullptr, -1, -1, -1, 0, replace,
                                            token, value);
    footer = std::make_unique<CTextElement>(content.left, content.top, content.right, content.top, footerText,
                                            style ? style->m_footerText : nullptr, nullptr, -1, -1, -1, 0, replace,
                                            token, value);
    const int footerHeight = footer->rect.Height();
    footer->SetRect(content.left, content.bottom - footerHeight, content.right, content.bottom);
    PlaceProvisionally();
}

CBallot::~CBallot() = default;

// Gives the ballot equal columns without measuring any text, so that IssuePlace has a first column
// to offer while nodes are being added. At least one column is made, which is why GetAt(count - 1)
// can be used without a check. The division rounds down: a content width of 1000 over 3 columns
// gives 333 each, and the filler takes the pixel left over.
void CBallot::PlaceProvisionally() {
    const RECT content = frame.GetContentRect();
    const int count = ballotStyle && ballotStyle->GetColumns() > 0 ? ballotStyle->GetColumns() : 1;
    const int top = header->rect.bottom, height = std::max(0, footer->rect.top - top);
    const int width = std::max(0, content.Width()) / count;
    columns.Reset(content.left, ballotStyle ? ballotStyle->m_columnGrid : nullptr,
                  ballotStyle ? ballotStyle->m_lastColumnGrid : nullptr);
    for (int i = 0; i < count; ++i) columns.AddColumn(top, height, width, i == count - 1);
    const int right = columns.GetAt(count - 1)->rect.right;
    filler.SetRect(right, top, std::max(right, content.right), top + height);
}

// GetContentRect writes to the element's work member, so it can't run on the const column; a copy
// is measured instead. New groups and issues all start in this place and get their own from the
// layout.
RECT CBallot::IssuePlace() const {
    if (const CColumn* first = columns.GetAt(0)) {
        CColumn copy(first->rect, first->grid);
        return copy.GetContentRect();
    }
    return frame.rect;
}

CIssueGroup* CBallot::GetGroup(int index) const {
    return index >= 0 && index < GetGroupCount() ? groups[static_cast<std::size_t>(index)].get() : nullptr;
}

// A bad index at any level comes back as null and passes through the deeper lookups, so callers
// check only the final pointer.
CIssue* CBallot::GetIssue(int group, int issue) const {
    const CIssueGroup* g = GetGroup(group);
    return g ? g->GetIssue(issue) : nullptr;
}

CConsideration* CBallot::GetConsideration(int group, int issue, int consideration) const {
    const CIssue* i = GetIssue(group, issue);
    return i ? i->GetConsideration(consideration) : nullptr;
}

// The group is handed the address of the ballot's own column set. Layout refills that set in place
// rather than replacing it, so the address stays good for the life of the ballot.
int CBallot::AddIssueGroup(const std::string& header1, const std::string& header2, const std::string& footerText,
                           CIssueGroupStyle* style) {
    if (!style && ballotStyle) style = ballotStyle->m_issueGroup;
    groups.push_back(std::make_unique<CIssueGroup>(IssuePlace(), &columns, style, header1, header2, footerText));
    return GetGroupCount() - 1;
}

// Without a style of its own, the issue takes one of the group style's two, chosen by whether
// sectionHeader is empty. The group must exist already; a bad index adds nothing and returns -1.
int CBallot::AddIssue(int group, const std::string& title, const std::string& sectionHeader,
                      const std::string& body, const std::string& footerText, std::uint32_t voteType,
                      std::uint32_t maxSelections, std::int32_t rotation, CIssueStyle* style) {
    CIssueGroup* g = GetGroup(group);
    if (!g) return -1;
    if (!style && g->groupStyle)
        style = sectionHeader.empty() ? g->groupStyle->m_withoutSectionHeader : g->groupStyle->m_withSectionHeader;
    g->issues.push_back(std::make_unique<CIssue>(IssuePlace(), &columns, style, title, sectionHeader, body,
                                                 footerText, voteType, maxSelections, rotation));
    return g->GetIssueCount() - 1;
}

int CBallot::AddConsideration(int group, int issue, bool isWriteIn, int position, const std::string& title,
                              const std::string& headerText, const std::string& footerText, CVoteStyle* style) {
    CIssue* i = GetIssue(group, issue);
    if (!i) return -1;
    if (!style && i->issueStyle) style = i->issueStyle->m_vote;
    const RECT content = i->frame.GetContentRect();
    // The starting value depends on the issue's vote type: 2 for a kControlled issue and 0 for the
    // others. The vote type is therefore fixed before considerations are added.
    const int initial = i->voteType == CIssue::kControlled ? 2 : 0;
    i->considerations.push_back(std::make_unique<CConsideration>(content.left, content.top, content.Width(),
                                                                 isWriteIn, position, title, headerText,
                                                                 footerText, style, initial));
    return i->GetConsiderationCount() - 1;
}

int CBallot::AddConsiderationElement(int group, int issue, int consideration, const std::string& lineText,
                                     const std::string& byLineText) {
    CConsideration* c = GetConsideration(group, issue, consideration);
    return c ? c->AddLine(lineText, byLineText) : -1;
}

// Party ids are appended as they come, without a check for duplicates; the result is the position
// in the consideration's list.
int CBallot::AddAffiliation(int group, int issue, int consideration, std::uint32_t partyId) {
    CConsideration* c = GetConsideration(group, issue, consideration);
    if (!c) return -1;
    c->parties.push_back(partyId);
    return static_cast<int>(c->parties.size()) - 1;
}

// A bar set here lasts only until the next measured Layout, which drops the current bar and makes
// its own from the ballot style.
void CBallot::SetNavigationBar(std::unique_ptr<CNavigationBar> bar) {
    navBar = std::move(bar);
    UpdateNavigation(window);
}

// The window is stored before the layout runs, because the layout ends by updating the buttons for
// the stored window. Passing null detaches the ballot and leaves the layout as it was. The
// previous window is returned, so a caller can put it back.
CBallotWindow* CBallot::AttachWindow(CBallotWindow* w) {
    CBallotWindow* previous = window;
    window = w;
    Layout(w);
    return previous;
}

// The window is dropped first, so the buttons are updated with no window. The nodes themselves
// stay, and the ballot goes back to page 0.
void CBallot::Reset() {
    window = nullptr;
    for (auto& g : groups) g->Reset();
    page = 0;
    UpdateNavigation(nullptr);
}

// A layout engine replaces the ballot's own placing completely. The buttons are updated afterwards
// in either case, since an engine may have put issues on other pages.
void CBallot::Layout(QPainter& painter, const RECT& client) {
    if (m_layout) {
        m_layout->Layout(*this, painter, client);
    } else {
        CScreenMeasure measure(painter);
        Layout(measure, client);
    }
    UpdateNavigation(window);
}

void CBallot::Layout(CBallotWindow* w) {
    if (!w) return;
    const QRect client = w->GetClientRect();
    // Text is measured at the screen's resolution, so a same-sized image
    // stands in for the window's device context.
    QImage device(std::max(1, client.width()), std::max(1, client.height()), QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QPainter painter(&device);
    Layout(painter, RECT::FromQRect(client));
}

namespace {

// The width a column grid takes off a column's sides: the outline and the
// left and right bands (margins and paddings are not counted).
int ColumnFrameWidth(CGridStyle* grid) {
    if (!grid || (grid->m_kind != CGridStyle::kPlainBands && grid->m_kind != CGridStyle::kBevelled)) return 0;
    const CBallotElement frame(RECT{}, grid);
    int width = grid->m_outline ? 2 : 0;
    if (grid->m_sides & CGridStyle::kLeft) width += frame.BandWidth();
    if (grid->m_sides & CGridStyle::kRight) width += frame.BandWidth();
    return width;
}

// A column's right edge for the navigation bar: its content right before
// the paddings, plus its right band.
int ColumnRightEdge(CColumn& column) {
    // Called for its side effect: it leaves the rectangle before paddings in work, which the next
    // line reads.
    column.GetContentRect();
    int right = column.work.right;
    if (column.grid && (column.grid->m_kind == CGridStyle::kPlainBands || column.grid->m_kind == CGridStyle::kBevelled) &&
        (column.grid->m_sides & CGridStyle::kRight))
        right += column.BandWidth();
    return right;
}

}  // namespace

// The steps depend on each other: text heights fix the column height, the columns fix where an
// in-column bar ends, and the groups flow over finished columns.
void CBallot::Layout(CLayoutMeasure& measure, const RECT& client) {
    frame.SetRect(client);
    const RECT content = frame.GetContentRect();
    CBallotLayoutValues values = ballotStyle ? ballotStyle->GetLayout() : CBallotLayoutValues{};
    // A value no layout can use takes its default.
    const CBallotLayoutValues defaults;
    if (values.columns < 1) values.columns = defaults.columns;
    if (values.navigationPosition > 3) values.navigationPosition = defaults.navigationPosition;
    if (values.barInColumn > 1) values.barInColumn = defaults.barInColumn;
    // Positions 0 and 1 put the bar at the top, 2 and 3 at the bottom. With inColumn 0 it spans
    // the full content width; with inColumn 1 it sits in the first column for 0 and 2, and in the
    // last for 1 and 3.
    const int bar = values.navigationHeight, position = values.navigationPosition, inColumn = values.barInColumn;
    const int count = values.columns;

    // Header and footer keep their heights; a new width formats them anew.
    const int topShift = inColumn == 0 && position <= 1 ? bar : 0;
    const int bottomShift = inColumn == 0 && position >= 2 ? bar : 0;
    // The text is formatted at the content width it is shown at; a text that
    // needs more height there than it had grows rather than being cut off.
    auto fitWidth = [](CTextElement& t) {
        const RECT inner = t.GetContentRect();
        if (inner.Width() <= 0 || t.renderer.GetWidth() == PixelsToTwips(inner.Width())) return;
        t.renderer.SetWidth(PixelsToTwips(inner.Width()), true);
        const int needed = TwipsToPixels(t.renderer.GetMeasuredHeight());
        if (needed > inner.Height()) t.SetContentHeight(needed);
        t.renderer.SetSize(QSize(PixelsToTwips(inner.Width()), PixelsToTwips(std::max(needed, inner.Height()))));
    };
    auto place = [](CTextElement& t, int left, int top, int right, int bottom) { t.SetRect(left, top, right, bottom); };
    // The width is set first, at the old top and bottom, because fitting it may change the height.
    // The heights are read after this loop, and only then are the texts put in their final places.
    for (CTextElement* t : {header.get(), footer.get()}) {
        const RECT r = t->rect;
        t->SetRect(content.left, r.top, content.right, r.bottom);
        fitWidth(*t);
    }
    const int headerHeight = header->rect.Height(), footerHeight = footer->rect.Height();
    place(*header, content.left, content.top + topShift, content.right, content.top + topShift + headerHeight);
    place(*footer, content.left, content.bottom - bottomShift - footerHeight, content.right,
          content.bottom - bottomShift);
    const int top = header->rect.bottom, height = footer->rect.top - top;

    CGridStyle* columnGrid = ballotStyle ? ballotStyle->m_columnGrid : nullptr;
    CGridStyle* lastGrid = ballotStyle ? ballotStyle->m_lastColumnGrid : nullptr;
    // Frame widths come off before the division and are added back per column, so columns with
    // different grids still get equal room for contents. With a width of 1000, three columns and
    // frames of 10, 10 and 4, 976 / 3 gives 325 each, so the columns are 335, 335 and 329 wide and
    // 1 pixel goes to the filler.
    const int forContents = std::max(0, content.Width() - (count - 1) * ColumnFrameWidth(columnGrid) -
                                            ColumnFrameWidth(lastGrid));
    const int each = forContents / count;
    // Only the column that holds the bar gives up room. For a bar of 40 at the top of a 600 pixel
    // column, the column starts 40 lower and is 560 high, so its bottom stays level with the
    // others; for a bar at the bottom only the height shrinks.
    const int concerned = position == 0 || position == 2 ? 0 : count - 1;
    const int topAdjust = inColumn == 1 && position <= 1 ? bar : 0;
    const int heightAdjust = inColumn == 1 ? bar : 0;
    columns.Reset(content.left, columnGrid, lastGrid);
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        const int width = each + ColumnFrameWidth(last ? lastGrid : columnGrid);
        const bool adjusted = i == concerned;
        columns.AddColumn(top + (adjusted ? topAdjust : 0), std::max(0, height - (adjusted ? heightAdjust : 0)),
                          width, last);
    }
    const int columnsRight = columns.GetAt(count - 1)->rect.right;
    filler.SetRect(columnsRight, top, std::max(columnsRight, content.right), top + std::max(0, height));
    filler.color = lastGrid ? lastGrid->m_background : nullptr;

    RECT barRect;
    // The full-width bar fills the strip that topShift or bottomShift opened between the content
    // edge and the header or footer. A bar in the last of several columns starts at the right edge
    // of the column before it.
    if (inColumn == 0) {
        barRect = position <= 1 ? RECT{content.left, content.top, content.right, header->rect.top}
                                : RECT{content.left, footer->rect.bottom, content.right, content.bottom};
    } else {
        const int barTop = position <= 1 ? top : footer->rect.top - bar;
        int left = content.left, right;
        if (position == 0 || position == 2) {
            right = ColumnRightEdge(*columns.GetAt(0));
        } else {
            if (count > 1) left = ColumnRightEdge(*columns.GetAt(count - 2));
            right = ColumnRightEdge(*columns.GetAt(count - 1));
        }
        barRect = {left, barTop, right, barTop + bar};
    }
    navBar.reset();
    if (ballotStyle) navBar = CNavigationBar::Make(barRect, inColumn, *ballotStyle);

    // Each group starts where the previous one ended, so the order of groups decides the pages.
    // This local page hides the member, and the page being shown is not changed here.
    int page = 0, column = 0, y = 0;
    for (auto& g : groups) {
        g->Layout(measure, page, column, y);
        page = g->endPage;
        column = g->endColumn;
        y = g->endY;
    }
    UpdateNavigation(window);
}

// Later parts paint over earlier ones, so the frame comes first and the navigation bar last. Pages
// count from 0 inside and from 1 on the bar.
void CBallot::Draw(QPainter& painter, const RECT& update) {
    frame.DrawFrame(painter, update);
    header->Draw(painter, update);
    footer->Draw(painter, update);
    columns.Draw(painter, update);
    filler.Draw(painter, update);
    for (auto& g : groups) g->Draw(painter, update, page);
    if (navBar) {
        navBar->SetPageNumber(page + 1, GetLastPage() + 1);
        navBar->Draw(painter, update);
    }
}

// Groups are asked in order, and the first to return something other than -1 ends the search. The
// current page goes along, so a group can tell which issues are showing.
int CBallot::OnLButtonDown(CBallotWindow* w, QPoint point) {
    for (auto& g : groups)
        if (g->OnTouch(w, point, page) != -1) break;
    return 0;
}

CConsideration* CBallot::HitTestConsideration(QPoint point) const {
    for (const auto& g : groups)
        if (CConsideration* c = g->HitTest(point, page)) return c;
    return nullptr;
}

// Pressing only informs the bar; the page turns on release, in OnNavigationUp.
int CBallot::OnNavigationDown(CBallotWindow* w, QPoint point) {
    if (navBar) navBar->OnLButtonDown(w, point);
    return -1;
}

int CBallot::OnNavigationUp(CBallotWindow* w, QPoint point) {
    if (!navBar) return -1;
    const int which = navBar->OnLButtonUp(w, point);
    if (which == CNavigationBar::kNone) return -1;
    // The button is translated into TurnPage's codes, -1 for next and -2 for previous. The whole
    // frame is repainted only if the page really changed, but the button is returned either way.
    const bool changed = TurnPage(which == CNavigationBar::kNext ? -1 : -2) != 0;
    UpdateNavigation(w);
    if (changed && w) w->InvalidateRect(frame.rect.ToQRect(), false);
    return which;
}

// A request that can't be met leaves the page alone and returns 0: next on the last page, previous
// on page 0, or a number past the end. With a last page of 2, TurnPage(5) changes nothing.
int CBallot::TurnPage(int to) {
    const int last = GetLastPage();
    int next = page;
    if (to == -1) {
        if (page < last) next = page + 1;
    } else if (to == -2) {
        if (page > 0) next = page - 1;
    } else if (to >= 0 && to <= last) {
        next = to;
    }
    const bool changed = next != page;
    page = next;
    UpdateNavigation(window);
    return changed ? 1 : 0;
}

void CBallot::UpdateNavigation(CBallotWindow* w) {
    if (!navBar) return;
    navBar->prevButton->Enable(w, page > 0);
    navBar->nextButton->Enable(w, GetLastPage() >= page);
}

// Groups are laid out in order, so the last issue of the last group stands on the last page. A
// negative page counts as 0.
int CBallot::GetLastPage() const {
    if (groups.empty() || groups.back()->issues.empty()) return 0;
    return std::max(0, groups.back()->issues.back()->page);
}
