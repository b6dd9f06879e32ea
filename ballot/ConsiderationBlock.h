#pragma once
// One line of a consideration: its text, an optional by-line below it, the
// separator above every line but the first, and the typed name of a
// write-in line.

#include <memory>
#include <string>

#include "ballot/ElementRect.h"
#include "ballot/StateLabel.h"
#include "ballot/StateText.h"

class CConsiderationBlock {
public:
    void SetState(int state);
    void Draw(QPainter& painter, const RECT& update);

    RECT rect;
    std::string value;
    // The text the line was made with: what a write-in line shows again
    // when its name is taken away.
    std::string blankText;
    std::unique_ptr<CStateText> text;
    std::unique_ptr<CStateText> byLine;
    std::unique_ptr<CStateLabel> separator;
};
