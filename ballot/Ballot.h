#pragma once
// A voter's ballot on the screen: its frame, header and footer texts,
// columns, issue groups and navigation bar. Built once per voter, laid out,
// drawn on every paint; touches become marks through the groups' rules.

#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ballot/BallotElement.h"
#include "ballot/ColumnSet.h"
#include "ballot/IssueGroup.h"
#include "ballot/NavigationBar.h"
#include "ballot/TextElement.h"

class CBallotLayout;
class CBallotStyle;
class CBallotWindow;
class CLayoutMeasure;
class CIssueGroupStyle;
class CIssueStyle;
class CVoteStyle;

class CBallot {
public:
    CBallot(CBallotWindow* window, CBallotStyle* style, const RECT& client, const std::string& headerText,
            const std::string& footerText, int firstPage = 0, bool replace = false, const std::string& token = "",
            const std::string& value = "");
    virtual ~CBallot();
    CBallot(const CBallot&) = delete;
    CBallot& operator=(const CBallot&) = delete;

    // Building: each returns the new node's index, or -1 when a given
    // index is out of range.
    int AddIssueGroup(const std::string& header1, const std::string& header2, const std::string& footer,
                      CIssueGroupStyle* style = nullptr);
    int AddIssue(int group, const std::string& title, const std::string& sectionHeader, const std::string& body,
                 const std::string& footer, std::uint32_t voteType, std::uint32_t maxSelections,
                 std::int32_t rotation, CIssueStyle* style = nullptr);
    int AddConsideration(int group, int issue, bool isWriteIn, int position, const std::string& title,
                         const std::string& header, const std::string& footer, CVoteStyle* style = nullptr);
    int AddConsiderationElement(int group, int issue, int consideration, const std::string& lineText,
                                const std::string& byLineText);
    int AddAffiliation(int group, int issue, int consideration, std::uint32_t partyId);

    // Showing and touching.
    virtual CBallotWindow* AttachWindow(CBallotWindow* window);
    virtual void Reset();
    // A layout of the caller's own in place of the ballot's (tests that
    // place issues by hand).
    void SetLayoutEngine(CBallotLayout* engine) { m_layout = engine; }
    // Places header, footer, columns, filler and navigation bar in client
    // and the groups' issues over the columns and pages; the measure form
    // takes the texts' sizes from measure. The window form measures on a
    // device of the window's resolution.
    void Layout(QPainter& painter, const RECT& client);
    void Layout(CLayoutMeasure& measure, const RECT& client);
    void Layout(CBallotWindow* window);
    void Draw(QPainter& painter, const RECT& update);
    int OnLButtonDown(CBallotWindow* window, QPoint point);
    CConsideration* HitTestConsideration(QPoint point) const;
    int OnNavigationDown(CBallotWindow* window, QPoint point);
    int OnNavigationUp(CBallotWindow* window, QPoint point);
    // -1 next, -2 previous, or a page number; 1 when the page changed.
    int TurnPage(int to);
    void UpdateNavigation(CBallotWindow* window);
    int GetCurrentPage() const { return page; }
    int GetLastPage() const;

    int GetGroupCount() const { return static_cast<int>(groups.size()); }
    CIssueGroup* GetGroup(int index) const;
    CIssue* GetIssue(int group, int issue) const;
    CConsideration* GetConsideration(int group, int issue, int consideration) const;
    // Places the navigation bar (the layout decides where its parts stand).
    void SetNavigationBar(std::unique_ptr<CNavigationBar> bar);

    CBallotElement frame;
    CBallotWindow* window = nullptr;
    CBallotStyle* ballotStyle = nullptr;
    CColumnSet columns;
    std::unique_ptr<CTextElement> header;
    std::unique_ptr<CTextElement> footer;
    std::vector<std::unique_ptr<CIssueGroup>> groups;
    std::unique_ptr<CNavigationBar> navBar;
    int page = 0;
    CElementRect filler;

private:
    void PlaceProvisionally();
    RECT IssuePlace() const;
    CBallotLayout* m_layout = nullptr;
};
