#pragma once
// A touch button: a rich-text element whose face follows its state
// (0 up, 1 pressed, 2 disabled), its caption centred across it whatever
// the alignment of its paragraphs. Pressing inside it presses it; releasing
// anywhere while pressed activates it.

#include <QPoint>
#include <string>

#include "ballot/TextElement.h"

class CBallotWindow;
class CButtonStyle;

class CButtonElement : public CTextElement {
public:
    CButtonElement(const RECT& r, const std::string& caption, const std::string& iconFile, CButtonStyle* style);

    int SetState(CBallotWindow* window, int state);
    int Enable(CBallotWindow* window, bool enable);
    // 1 when the press was taken (the button is now pressed), else 0.
    int OnLButtonDown(CBallotWindow* window, QPoint point);
    // 1 when a pressed button was released: its activation.
    int OnLButtonUp(CBallotWindow* window, QPoint point);
    int GetState() const { return state; }

    CButtonStyle* buttonStyle = nullptr;
    int state = 0;
};
