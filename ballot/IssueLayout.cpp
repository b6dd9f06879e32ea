// Placing one issue over the ballot's columns and pages.
//
// Positions are (page, column, y), y below the top of the column's content
// area. Room is counted in the issue's content height of each column (the
// column's content height less the issue frame's top and bottom), so a part
// of the issue continued in a later column has room for its own frame: it is
// placed one frame top below the column's top.
//
// An attempt places the issue from the current position. When a rule finds
// that the issue must start elsewhere (the next column or page, or the start
// again with smaller minimums) the pieces are dropped and a new attempt
// begins; each such step either moves forward or lowers a minimum, so the
// layout always ends, at worst in the issue's error text.

#include <algorithm>
#include <numeric>

#include "ballot/ColumnSet.h"
#include "ballot/Issue.h"
#include "ballot/LayoutMeasure.h"

namespace {

// A text that the layout cuts into pieces of whole lines.
struct CutText {
    CTextElement* source = nullptr;
    std::vector<int> bounds;  // line boundaries, pixels; front 0, back the height
    int overhead = 0;         // the frame every piece carries
    int lineHeight = 0;
    int next = 0;             // the first line not yet in a piece

    int Lines() const { return static_cast<int>(bounds.size()) - 1; }
    int Height() const { return bounds.back() + overhead; }
    int Remaining() const { return bounds.back() - bounds[static_cast<std::size_t>(next)] + overhead; }
    // The line after the whole lines from next that fit in room.
    int FitEnd(int room) const {
        int end = next;
        while (end < Lines() && bounds[static_cast<std::size_t>(end + 1)] - bounds[static_cast<std::size_t>(next)] +
                                        overhead <=
                                    room)
            ++end;
        return end;
    }
    // The line after the lines of the remaining text that leave keep pixels
    // of lines (whole lines, at least that much) below.
    int EndLeaving(int keep) const {
        int end = Lines();
        while (end > next && bounds.back() - bounds[static_cast<std::size_t>(end)] < keep) --end;
        return end;
    }
};

class CIssuePlacer {
public:
    CIssuePlacer(CIssue& issue, CLayoutMeasure& measure, int page, int column, int y, CTextElement* gh1,
                 CTextElement* gh2, CTextElement* gf, bool first, bool last)
        : m_issue(issue),
          m_measure(measure),
          m_startPage(page),
          m_startColumn(column),
          m_startY(y),
          m_gh1(first && Shown(gh1) ? gh1 : nullptr),
          m_gh2(first && Shown(gh2) ? gh2 : nullptr),
          m_gf(last && Shown(gf) ? gf : nullptr) {}
    // A group text with nothing in it takes no room and is not drawn.
    static bool Shown(const CTextElement* t) { return t && !t->text.empty(); }

    void Run();

private:
    enum class Outcome { kPlaced, kAgain, kStopped };

    void Measure();
    Outcome Attempt();
    Outcome Fail(const char* message);

    // Rooms at the current position.
    int ColumnRoom() const { return Height(m_column) - m_y; }
    int LaterRoom() const {
        int sum = 0;
        for (int c = m_column + 1; c < Columns(); ++c) sum += Height(c);
        return sum;
    }
    int PageRoom() const { return ColumnRoom() + LaterRoom(); }
    int NextColumnRoom() const { return m_column + 1 < Columns() ? Height(m_column + 1) : 0; }
    int PageTotal() const {
        int sum = 0;
        for (int c = 0; c < Columns(); ++c) sum += Height(c);
        return sum;
    }
    int Columns() const { return static_cast<int>(m_heights.size()); }
    int Height(int column) const { return m_heights[static_cast<std::size_t>(column)]; }

    void NextColumn() {
        ++m_column;
        m_y = 0;
        m_shift = m_frameTop;
        m_atColumnTop = true;
    }
    void NextPage() {
        ++m_page;
        m_column = 0;
        m_y = 0;
        m_shift = 0;
        m_atColumnTop = m_atPageTop = true;
    }
    void Restart() {
        DropPieces();
        m_page = m_startPage;
        m_column = m_startColumn;
        m_y = m_startY;
        m_shift = 0;
        m_atColumnTop = m_startY == 0;
        m_atPageTop = m_atColumnTop && m_startColumn == 0;
    }
    void Move() {
        DropPieces();
        m_y = m_startY;
        m_atColumnTop = true;
        if (LaterRoom() < m_total) NextPage();
        else NextColumn();
    }
    void ReduceAll() {
        if (m_h > 2) m_h -= 2;
        if (m_b > 2) m_b -= 2;
        if (m_h <= 2 && m_b <= 2 && m_c > 2) m_c -= 2;
    }
    void DropPieces() {
        m_issue.headerCopies.clear();
        m_issue.bodyCopies.clear();
    }

    // Pixel top of the current position.
    int Top() const { return m_columnTops[static_cast<std::size_t>(m_column)] + m_shift + m_y; }
    int Left() const { return m_issueLefts[static_cast<std::size_t>(m_column)]; }
    void Consume(int h) { m_y += h; }
    // A piece of text from its next line to end at the current position.
    void PlacePiece(CutText& text, std::vector<std::unique_ptr<CTextElement>>& pieces, int end, int minimum);
    // Considerations [from, to) of the display order at the current position.
    void PlaceConsiderations(int from, int to);
    int ConsiderationSum(int from, int to) const {
        return std::accumulate(m_consHeights.begin() + from, m_consHeights.begin() + to, 0);
    }
    int MinimumLines(int lineHeight) const;
    int Rest(int consFrom) const { return ConsiderationSum(consFrom, ConsiderationCount()) + m_footer + m_groupFooter; }
    int ConsiderationCount() const { return static_cast<int>(m_consHeights.size()); }
    // The section header cannot be cut here: a smaller minimum, the next
    // column or page, or the error.
    Outcome HeaderDoesNotFit();
    // The considerations cannot be cut here: smaller minimums, the next
    // column or page, or the error.
    Outcome ConsiderationsDoNotFit();

    CIssue& m_issue;
    CLayoutMeasure& m_measure;
    const int m_startPage, m_startColumn, m_startY;
    CTextElement* const m_gh1;
    CTextElement* const m_gh2;
    CTextElement* const m_gf;

    std::vector<int> m_heights;     // issue content height of each column
    std::vector<int> m_columnTops;  // top of each column's content area
    std::vector<RECT> m_columnContent;
    std::vector<int> m_issueLefts;  // the issue's content left in each column
    int m_width = 0;                // the issue's content width
    int m_frameTop = 0, m_frameBottom = 0;
    int m_groupHeaders = 0, m_gh1Height = 0, m_gh2Height = 0, m_title = 0, m_footer = 0, m_groupFooter = 0;
    CutText m_header, m_body;
    std::vector<int> m_display;      // display order: consideration indexes
    std::vector<int> m_consHeights;  // their heights, in display order
    int m_total = 0;

    int m_page = 0, m_column = 0, m_y = 0, m_shift = 0;
    bool m_atColumnTop = false, m_atPageTop = false;
    int m_h = 2, m_b = 2, m_c = 4;
};

int CIssuePlacer::MinimumLines(int lineHeight) const {
    return CIssue::MinimumLines(Height(m_startColumn), lineHeight);
}

void CIssuePlacer::Measure() {
    CColumnSet& columns = *m_issue.columns;
    const int topOverhead = m_issue.frame.GetOverhead(1);
    m_frameTop = topOverhead;
    m_frameBottom = m_issue.frame.GetOverhead(2);
    for (int c = 0; c < columns.GetSize(); ++c) {
        const RECT content = columns.GetAt(c)->GetContentRect();
        m_columnContent.push_back(content);
        m_columnTops.push_back(content.top);
        m_heights.push_back(std::max(0, content.Height() - m_frameTop - m_frameBottom));
        m_issue.frame.SetRect(content);
        const RECT inner = m_issue.frame.GetContentRect();
        m_issueLefts.push_back(inner.left);
        if (c == m_startColumn) m_width = std::max(0, inner.Width());
    }
    const RECT& start = m_columnContent[static_cast<std::size_t>(m_startColumn)];
    const int left = m_issueLefts[static_cast<std::size_t>(m_startColumn)];
    // A text with nothing in it takes no room and shows no frame.
    auto fitted = [&](CTextElement& t, int l, int r) {
        if (t.text.empty()) {
            t.SetRect(l, 0, r, 0);
            return 0;
        }
        m_measure.FitText(t, l, 0, r);
        return t.rect.Height();
    };
    if (m_gh1) m_gh1Height = fitted(*m_gh1, start.left, start.right);
    if (m_gh2) m_gh2Height = fitted(*m_gh2, start.left, start.right);
    m_groupHeaders = m_gh1Height + m_gh2Height;
    m_title = m_issue.title->text.empty() ? 0 : std::max(1, fitted(*m_issue.title, left, left + m_width));
    for (auto [cut, source] : {std::pair{&m_header, m_issue.header.get()}, std::pair{&m_body, m_issue.body.get()}}) {
        cut->source = source;
        if (source->text.empty()) {
            source->SetRect(left, 0, left + m_width, 0);
            cut->bounds = {0, 0};
            continue;
        }
        cut->bounds = m_measure.FitText(*source, left, 0, left + m_width);
        if (cut->bounds.size() < 2) cut->bounds = {0, 0};
        cut->overhead = source->GetVerticalOverhead();
        cut->lineHeight = m_measure.LineHeight(*source);
        // A piece of a text is at least one pixel high.
        if (cut->bounds.back() == 0) cut->bounds.back() = 1;
    }
    m_footer = fitted(*m_issue.footer, left, left + m_width);
    if (m_gf) m_groupFooter = fitted(*m_gf, start.left, start.right);
    for (int p = 0; p < m_issue.GetConsiderationCount(); ++p) {
        const int index = m_issue.GetRotatedIndex(p);
        m_display.push_back(index);
        m_consHeights.push_back(
            m_measure.LayOutConsideration(*m_issue.GetConsideration(index), m_startColumn, left, 0, m_width));
    }
    m_total = m_groupHeaders + m_frameTop + m_title + m_header.Height() + m_body.Height() +
              ConsiderationSum(0, ConsiderationCount()) + m_footer + m_frameBottom + m_groupFooter;
}

void CIssuePlacer::Run() {
    m_issue.headerCopies.clear();
    m_issue.bodyCopies.clear();
    m_issue.errorLabel.reset();
    m_issue.startColumn = m_startColumn;
    if (!m_issue.columns || m_startColumn < 0 || m_startColumn >= m_issue.columns->GetSize()) {
        // Nowhere to stand: the issue takes the start position.
        m_issue.page = m_startPage;
        m_issue.endColumn = m_startColumn;
        m_issue.endY = m_startY;
        return;
    }
    Measure();
    m_h = MinimumLines(m_header.lineHeight);
    m_b = MinimumLines(m_body.lineHeight);
    m_c = 4;
    Restart();
    for (;;) {
        const Outcome outcome = Attempt();
        if (outcome != Outcome::kAgain) return;
    }
}

CIssuePlacer::Outcome CIssuePlacer::Fail(const char* message) {
    DropPieces();
    m_issue.ShowError(m_measure, m_startPage, m_startColumn, m_startY, message);
    return Outcome::kStopped;
}

void CIssuePlacer::PlacePiece(CutText& text, std::vector<std::unique_ptr<CTextElement>>& pieces, int end,
                              int minimum) {
    const int from = text.next;
    const int lines = text.bounds[static_cast<std::size_t>(end)] - text.bounds[static_cast<std::size_t>(from)];
    const int content = std::max(lines, minimum);
    const int top = Top(), left = Left();
    auto piece = std::make_unique<CTextElement>(left, top, left, top, "", text.source->style);
    piece->SetRect(left, top, left + text.source->rect.Width(), top);
    // The piece of an empty text stays empty: no room, no frame.
    if (!text.source->text.empty()) piece->SetContentHeight(content);
    piece->ShowSlice(text.source, text.bounds[static_cast<std::size_t>(from)]);
    Consume(piece->rect.Height());
    pieces.push_back(std::move(piece));
    text.next = end;
}

void CIssuePlacer::PlaceConsiderations(int from, int to) {
    for (int p = from; p < to; ++p) {
        CConsideration* c = m_issue.GetConsideration(m_display[static_cast<std::size_t>(p)]);
        c->MoveTo(m_column, Left(), Top());
        Consume(m_consHeights[static_cast<std::size_t>(p)]);
    }
}

CIssuePlacer::Outcome CIssuePlacer::HeaderDoesNotFit() {
    DropPieces();
    if (m_atColumnTop) {
        if (m_h <= 2) return Fail("The issue through header will not fit within a column");
        m_h -= 2;
        Restart();
        return Outcome::kAgain;
    }
    Move();
    return Outcome::kAgain;
}

CIssuePlacer::Outcome CIssuePlacer::ConsiderationsDoNotFit() {
    DropPieces();
    if (m_atColumnTop) {
        if (m_h > 2 || m_b > 2 || m_c > 2) {
            ReduceAll();
            Restart();
            return Outcome::kAgain;
        }
        return Fail("The issue through considerations is larger than a column");
    }
    m_y = m_startY;
    Move();
    return Outcome::kAgain;
}

CIssuePlacer::Outcome CIssuePlacer::Attempt() {
    // Where the issue can start.
    for (;;) {
        if (PageRoom() < m_total) {
            if (PageTotal() < m_total) return Fail("The issue is larger than a page");
            NextPage();
        }
        if (ColumnRoom() < m_total && NextColumnRoom() >= m_total) NextColumn();
        if (ColumnRoom() < m_groupHeaders + m_title) {
            if (m_atColumnTop) return Fail("The issue through title is larger than a column");
            m_atColumnTop = true;
            if (LaterRoom() < m_total) NextPage();
            else NextColumn();
            continue;
        }
        break;
    }

    // Group headers, frame top and title.
    m_shift = 0;
    m_header.next = m_body.next = 0;
    const RECT& column = m_columnContent[static_cast<std::size_t>(m_column)];
    for (auto [h, height] : {std::pair{m_gh1, m_gh1Height}, std::pair{m_gh2, m_gh2Height}}) {
        if (!h) continue;
        h->SetRect(column.left, Top(), column.right, Top() + height);
        Consume(height);
    }
    m_issue.frame.SetRect(column.left, Top(), column.right, column.bottom);
    Consume(m_frameTop);
    m_issue.title->SetRect(Left(), Top(), Left() + m_issue.title->rect.Width(), Top() + m_title);
    Consume(m_title);
    m_issue.startColumn = m_column;
    const int consAll = ConsiderationSum(0, ConsiderationCount());

    // Section header, cut while it is taller than the column.
    const int keepHeader = m_h * m_header.lineHeight / 2;
    while (m_header.Remaining() > ColumnRoom()) {
        if (m_header.Lines() < m_h || keepHeader >= ColumnRoom()) return HeaderDoesNotFit();
        const int room = m_header.Remaining() - keepHeader < ColumnRoom() ? m_header.Remaining() - keepHeader
                                                                           : ColumnRoom();
        PlacePiece(m_header, m_issue.headerCopies, m_header.FitEnd(room), 0);
        if (LaterRoom() < m_header.Remaining() + m_body.Height() + consAll + m_footer + m_groupFooter) {
            if (m_atPageTop) return Fail("The issue is larger than a page");
            DropPieces();
            NextPage();
            return Outcome::kAgain;
        }
        NextColumn();
    }

    // Keeping the header with the body.
    const int space = ColumnRoom() - m_header.Remaining();
    const int bodyContent = m_body.bounds.back();
    const bool bodyStartsHere =
        (m_body.Lines() >= m_b && bodyContent / m_body.Lines() * m_b / 2 <= space) ||
        (ConsiderationCount() >= m_c && m_body.Height() + ConsiderationSum(0, m_c / 2) <= space) ||
        (m_body.Height() + consAll + m_footer + m_groupFooter <= space);
    if (!bodyStartsHere) {
        if (m_header.Lines() < m_h) {
            DropPieces();
            m_y = m_startY;
            if (!m_atColumnTop) {
                Move();
                return Outcome::kAgain;
            }
            if (m_h <= 2 && m_b <= 2 && m_c <= 2) return Fail("The issue through body is larger than a column");
            ReduceAll();
            Restart();
            return Outcome::kAgain;
        }
        PlacePiece(m_header, m_issue.headerCopies, m_header.EndLeaving(keepHeader), 0);
        if (LaterRoom() < m_header.Remaining() + m_body.Height() + consAll + m_footer + m_groupFooter) {
            if (m_atPageTop) return Fail("The issue will not fit on a page");
            DropPieces();
            NextPage();
            return Outcome::kAgain;
        }
        NextColumn();
        if (m_header.Remaining() > ColumnRoom()) return HeaderDoesNotFit();
    }
    PlacePiece(m_header, m_issue.headerCopies, m_header.Lines(), 1);

    // Body, cut while it is taller than the column.
    const int keepBody = m_b * m_body.lineHeight / 2;
    while (m_body.Remaining() > ColumnRoom()) {
        if (m_body.Lines() >= m_b && keepBody < ColumnRoom()) {
            const int room =
                m_body.Remaining() - keepBody < ColumnRoom() ? m_body.Remaining() - keepBody : ColumnRoom();
            PlacePiece(m_body, m_issue.bodyCopies, m_body.FitEnd(room), 0);
            if (LaterRoom() < m_body.Remaining() + consAll + m_footer + m_groupFooter) {
                if (m_atPageTop) return Fail("The issue is larger than a page");
                DropPieces();
                NextPage();
                return Outcome::kAgain;
            }
            NextColumn();
            continue;
        }
        DropPieces();
        if (!m_atColumnTop) {
            m_y = m_startY;
            Move();
            return Outcome::kAgain;
        }
        if (m_h <= 2 && m_b <= 2) return Fail("The issue through body is larger than a column");
        if (m_h > 2) m_h -= 2;
        if (m_b > 2) m_b -= 2;
        Restart();
        return Outcome::kAgain;
    }
    PlacePiece(m_body, m_issue.bodyCopies, m_body.Lines(), 1);

    // Considerations, cut while they are taller than the column.
    int next = 0;
    const int half = m_c / 2;
    auto checkPageAndMoveOn = [&]() {
        if (LaterRoom() < Rest(next)) {
            if (m_atPageTop) return Fail("The issue is larger than a page");
            DropPieces();
            NextPage();
            return Outcome::kAgain;
        }
        NextColumn();
        return Outcome::kPlaced;
    };
    for (;;) {
        const int remaining = ConsiderationSum(next, ConsiderationCount());
        if (remaining > ColumnRoom()) {
            const int nextHalf = ConsiderationSum(next, std::min(ConsiderationCount(), next + half));
            if (ConsiderationCount() < m_c || nextHalf >= ColumnRoom()) return ConsiderationsDoNotFit();
            const int lastHalfFrom = std::max(next, ConsiderationCount() - half);
            int to;
            if (ConsiderationSum(next, lastHalfFrom) <= ColumnRoom()) {
                to = lastHalfFrom;
            } else {
                to = next;
                int sum = 0;
                while (to < ConsiderationCount() && sum + m_consHeights[static_cast<std::size_t>(to)] <= ColumnRoom())
                    sum += m_consHeights[static_cast<std::size_t>(to++)];
            }
            PlaceConsiderations(next, to);
            next = to;
            if (const Outcome o = checkPageAndMoveOn(); o != Outcome::kPlaced) return o;
            continue;
        }
        // The footer goes with the last considerations.
        if (ColumnRoom() - remaining < m_footer + m_groupFooter) {
            if (ConsiderationCount() < m_c) return ConsiderationsDoNotFit();
            const int lastHalfFrom = std::max(next, ConsiderationCount() - half);
            if (lastHalfFrom == next && m_atColumnTop) {
                // Nothing is left to leave behind: the column cannot hold them.
                return ConsiderationsDoNotFit();
            }
            PlaceConsiderations(next, lastHalfFrom);
            next = lastHalfFrom;
            if (const Outcome o = checkPageAndMoveOn(); o != Outcome::kPlaced) return o;
            continue;
        }
        break;
    }

    // The rest of the considerations, the footer and the frame's bottom.
    PlaceConsiderations(next, ConsiderationCount());
    m_issue.footer->SetRect(Left(), Top(), Left() + m_issue.footer->rect.Width(), Top() + m_footer);
    Consume(m_footer);
    Consume(m_frameBottom);
    int endY = m_shift + m_y;
    if (m_gf) {
        const RECT& c = m_columnContent[static_cast<std::size_t>(m_column)];
        m_gf->SetRect(c.left, Top(), c.right, Top() + m_groupFooter);
        endY += m_groupFooter;
    }
    m_issue.page = m_page;
    m_issue.endColumn = m_column;
    m_issue.endY = endY;
    return Outcome::kPlaced;
}

}  // namespace

int CIssue::MinimumLines(int columnHeight, int lineHeight) {
    // 0.2 of the column, in whole lines; a line of no height counts none.
    const long long fifth = static_cast<long long>(columnHeight) * 2;
    long long n = lineHeight > 0 ? fifth / (10LL * lineHeight) : 0;
    if (n % 2) ++n;
    return n <= 0 ? 2 : static_cast<int>(std::min<long long>(n, 1 << 20));
}

void CIssue::Layout(QPainter& painter, int startPage, int startColumnIndex, int startY, CTextElement* groupHeader1,
                    CTextElement* groupHeader2, CTextElement* groupFooter, bool first, bool last) {
    CScreenMeasure measure(painter);
    Layout(measure, startPage, startColumnIndex, startY, groupHeader1, groupHeader2, groupFooter, first, last);
}

void CIssue::Layout(CLayoutMeasure& measure, int startPage, int startColumnIndex, int startY,
                    CTextElement* groupHeader1, CTextElement* groupHeader2, CTextElement* groupFooter, bool first,
                    bool last) {
    CIssuePlacer(*this, measure, startPage, startColumnIndex, startY, groupHeader1, groupHeader2, groupFooter, first,
                 last)
        .Run();
}

void CIssue::ShowError(CLayoutMeasure& measure, int errorPage, int column, int y, const std::string& message) {
    headerCopies.clear();
    bodyCopies.clear();
    errorLabel = std::make_unique<CLabelElement>(*title);
    errorLabel->text = title->renderer.GetPlainText() + "\n" + message;
    errorLabel->lineCount = -1;
    auto placeAt = [&](int col, int top) {
        const RECT content = columns->GetAt(col)->GetContentRect();
        frame.SetRect(content);
        const RECT inner = frame.GetContentRect();
        errorLabel->SetRect(inner.left, content.top + top, inner.right, content.top + top + 1);
        measure.WrapLabel(*errorLabel);
        return content;
    };
    RECT content = placeAt(column, y);
    if (errorLabel->rect.bottom > content.bottom && y != 0) {
        if (column + 1 < columns->GetSize()) {
            ++column;
        } else {
            column = 0;
            ++errorPage;
        }
        y = 0;
        content = placeAt(column, y);
    }
    page = errorPage;
    startColumn = endColumn = column;
    endY = y + errorLabel->rect.Height();
}
