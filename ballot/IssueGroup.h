#pragma once
// The issues of one ticket, with the texts above its first issue and below
// its last, and the rules that act across its issues after a touch.

#include <QPoint>
#include <memory>
#include <vector>

#include "ballot/Issue.h"
#include "ballot/TextElement.h"

class CBallotWindow;
class CColumnSet;
class CLayoutMeasure;
class CIssueGroupStyle;

class CIssueGroup {
public:
    CIssueGroup(const RECT& place, CColumnSet* columnSet, CIssueGroupStyle* style, const std::string& header1,
                const std::string& header2, const std::string& footer);
    virtual ~CIssueGroup() = default;

    int GetIssueCount() const { return static_cast<int>(issues.size()); }
    CIssue* GetIssue(int index) const;

    // Passes the touch to the shown page's issues in order until one takes
    // it, then applies the group rule of that issue's kind. Returns the
    // touch result (-1 when no issue took it).
    std::int64_t OnTouch(CBallotWindow* window, QPoint point, int shownPage);
    // Copies the marks of issue source into every hidden copy of the group;
    // -1 for a source index out of range, else 0.
    int MirrorSelections(CBallotWindow* window, int shownPage, int source);
    // Every issue's considerations to state 0; locks stay.
    virtual void Reset();
    // The issues of the shown page.
    void Draw(QPainter& painter, const RECT& update, int shownPage);
    // Places the issues one after the other from (page, column, y); hidden
    // copies take the page they stand on and are not placed. The group's
    // first and last issue are its first and last that are shown.
    void Layout(CLayoutMeasure& measure, int page, int column, int y);
    // Index of the first and last issue that is not a hidden copy; -1 when
    // there is none.
    int FirstShownIssue() const;
    int LastShownIssue() const;
    // The consideration under point among the shown page's issues.
    CConsideration* HitTest(QPoint point, int shownPage) const;

    CColumnSet* columns = nullptr;
    CIssueGroupStyle* groupStyle = nullptr;
    std::unique_ptr<CTextElement> groupHeader1;
    std::unique_ptr<CTextElement> groupHeader2;
    std::unique_ptr<CTextElement> groupFooter;
    std::vector<std::unique_ptr<CIssue>> issues;
    int startPage = -1, startColumn = -1, startY = -1;
    int endPage = -1, endColumn = -1, endY = -1;

private:
    // Unlocks issue and sets every consideration to state through the core
    // rule.
    void SetAll(CBallotWindow* window, int shownPage, CIssue& issue, int state);
    static bool CanFollowParty(const CIssue& issue, std::uint32_t party);
    void ApplyGroupRule(CBallotWindow* window, int shownPage, const CIssue& touched, std::int64_t result);
};
