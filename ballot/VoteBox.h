#pragma once
// The box beside a consideration that shows its state with a mark: the box
// is a state label with no text, the mark a smaller state label centred in
// it showing the vote-box style's mark for the state.

#include <memory>

#include "ballot/StateLabel.h"

class CVoteBoxStyle;

class CVoteBox : public CStateLabel {
public:
    CVoteBox(int left, int top, int right, int bottom, CVoteBoxStyle* style, int state);

    // Places the box and centres the mark in it.
    void SetRect(const RECT& r);
    void SetState(int state);
    // Fills the box with its state's background, then draws the mark.
    void Draw(QPainter& painter, const RECT& update);

    CVoteBoxStyle* voteBoxStyle = nullptr;
    std::unique_ptr<CStateLabel> mark;
};
