#pragma once
// A contest or question: its frame, title, section header, body and footer
// texts, its considerations in database order (write-ins last), and the
// selection rules that turn touches into marks.

#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ballot/BallotElement.h"
#include "ballot/Consideration.h"
#include "ballot/LabelElement.h"
#include "ballot/TextElement.h"

class CBallotWindow;
class CColumnSet;
class CLayoutMeasure;
class CIssueStyle;

class CIssue {
public:
    // The rule kinds of the vote-type word's low byte.
    enum RuleKind {
        kOrdinary = 0,
        kPartySelector = 1,
        kPartyFollowing = 2,
        kControlling = 3,
        kControlled = 4,
        kMirrorSource = 5,
        kHiddenCopy = 6,
    };
    static constexpr std::uint32_t kLockAtMaximum = 0x100;
    static constexpr std::uint32_t kPartyLock = 0x200;
    // Results of ToggleConsideration besides a party id.
    enum ToggleResult { kStillOpen = -1, kUnmarked = -2, kMaximumReached = -3, kLocked = -4 };

    CIssue(const RECT& place, CColumnSet* columnSet, CIssueStyle* style, const std::string& title,
           const std::string& sectionHeader, const std::string& body, const std::string& footer,
           std::uint32_t voteType, std::uint32_t maxSelections, std::int32_t rotation);
    virtual ~CIssue() = default;

    int GetRuleKind() const { return static_cast<int>(voteType & 0xFF); }
    int GetConsiderationCount() const { return static_cast<int>(considerations.size()); }
    // Null for an index out of range.
    CConsideration* GetConsideration(int index) const;

    // The consideration whose rectangle holds point (array order), then
    // ToggleConsideration on the issue's page; -1 when none is there.
    int Touch(CBallotWindow* window, QPoint point);
    // The core rule: requested -1 toggles, 0, 1 or 2 are taken. Returns -1
    // (still open, blocked, or a bad index), -2 (unmarked), -3 (maximum
    // reached), -4 (locked) or, for a party selector at its maximum, the
    // touched consideration's first party id (0 when it has none).
    std::int64_t ToggleConsideration(CBallotWindow* window, int page, int index, int requested);
    // The consideration shown at display position.
    int GetRotatedIndex(int displayPosition) const;
    // Every consideration to state 0; the lock stays.
    virtual void Reset();
    // The consideration under point, or null.
    CConsideration* HitTest(QPoint point) const;

    // Places the issue from the start position over the columns and pages:
    // the group's headers above it when first, its footer below when last.
    // Afterwards page, startColumn (where the title stands), endColumn and
    // endY (where the next issue may start) are set; an issue that fits
    // nowhere shows its error text there instead. The same input always
    // gives the same places.
    void Layout(QPainter& painter, int startPage, int startColumn, int startY, CTextElement* groupHeader1,
                CTextElement* groupHeader2, CTextElement* groupFooter, bool first, bool last);
    void Layout(CLayoutMeasure& measure, int startPage, int startColumn, int startY, CTextElement* groupHeader1,
                CTextElement* groupHeader2, CTextElement* groupFooter, bool first, bool last);
    // The fewest lines of a text cut between columns: a fifth of the
    // column's issue height in lines, raised to an even number, at least 2.
    static int MinimumLines(int columnHeight, int lineHeight);
    // Shows the issue as its title's text and message in a label at y of
    // column, moved to the top of the next column (or page) when it does not
    // fit below y.
    void ShowError(CLayoutMeasure& measure, int page, int column, int y, const std::string& message);

    // Draws the issue of the shown page: the group's headers above the
    // first issue of a group and its footer below the last.
    void Draw(QPainter& painter, const RECT& update, CTextElement* groupHeader1, CTextElement* groupHeader2,
              CTextElement* groupFooter, bool firstOfGroup, bool lastOfGroup);

    CBallotElement frame;
    CColumnSet* columns = nullptr;
    CIssueStyle* issueStyle = nullptr;
    std::unique_ptr<CLabelElement> errorLabel;
    std::unique_ptr<CTextElement> title;
    std::unique_ptr<CTextElement> header;
    std::unique_ptr<CTextElement> body;
    std::unique_ptr<CTextElement> footer;
    std::vector<std::unique_ptr<CTextElement>> headerCopies;
    std::vector<std::unique_ptr<CTextElement>> bodyCopies;
    std::uint32_t voteType = 0;
    std::uint32_t maxSelections = 0;
    std::int32_t rotation = 0;
    std::vector<std::unique_ptr<CConsideration>> considerations;
    std::uint32_t rotationModulus = 0;
    int page = -1;
    int startColumn = -1;
    int endColumn = -1;
    int endY = -1;
    int locked = 0;

private:
    void Invalidate(CBallotWindow* window, int shownPage, const CConsideration& c) const;
    RECT ColumnSpan(int column) const;
};
