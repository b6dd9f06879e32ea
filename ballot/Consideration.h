#pragma once
// A candidate or choice of an issue: its frame, vote box, title, header
// and footer texts, its lines and the parties it belongs to. Its state is
// 0 not marked, 1 marked, 2 blocked.

#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ballot/BallotElement.h"
#include "ballot/ConsiderationBlock.h"
#include "ballot/StateText.h"
#include "ballot/VoteBox.h"

class CVoteStyle;

class CConsideration : public CBallotElement {
public:
    // What a write-in line shows while no name is typed in it.
    static constexpr const char* kBlankWriteIn = "_________________";

    // Made at left, top over width in state.
    CConsideration(int left, int top, int width, bool isWriteIn, int position, const std::string& title,
                   const std::string& header, const std::string& footer, CVoteStyle* style, int state);

    // Appends a line right of the vote box; returns its index.
    int AddLine(const std::string& lineText, const std::string& byLineText);
    // Places the consideration at left, top over width in column; returns
    // its height.
    int Layout(QPainter& painter, int column, int left, int top, int width);
    void Draw(QPainter& painter, const RECT& update);
    // Moves a laid-out consideration, with everything in it, so that its
    // rectangle starts at left, top; it then stands in column.
    void MoveTo(int column, int left, int top);

    bool IsWriteIn() const { return isWriteIn != 0; }
    int GetState() const { return state; }
    int GetLineCount() const { return static_cast<int>(lines.size()); }
    // -1 turns 0 into 1 and 1 into 0 and leaves 2; any other value is
    // taken. A write-in that is not marked loses its typed names and shows
    // blank lines. Returns the new state.
    int SetState(int newState);
    // False for a line index out of range.
    bool SetLineText(int line, const std::string& lineText);
    bool SetWriteInValue(int line, const std::string& name);
    std::string GetWriteInValue(int line) const;
    bool HasParty(std::uint32_t partyId) const;
    bool IsLaidOut() const { return column != -1; }

    int isWriteIn = 0;
    int position = 0;
    int state = 0;
    CVoteStyle* voteStyle = nullptr;
    std::unique_ptr<CStateText> titleText;
    std::unique_ptr<CStateText> headerText;
    std::unique_ptr<CStateText> footerText;
    std::unique_ptr<CVoteBox> voteBox;
    std::vector<std::unique_ptr<CConsiderationBlock>> lines;
    CElementRect filler;
    std::vector<std::uint32_t> parties;
    int column = -1;

private:
    void ApplyState();
    int BoxAreaWidth() const;
};
