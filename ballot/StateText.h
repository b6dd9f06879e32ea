#pragma once
// A rich-text element whose text style follows a state: 0 normal,
// 1 selected, 2 disabled.

#include <string>

#include "ballot/TextElement.h"

class CSelectStyle;

class CStateText : public CTextElement {
public:
    CStateText(int left, int top, int right, int bottom, CSelectStyle* selectStyle, const std::string& text,
               int padLeftOverride = -1);
    void SetState(int state);

    CSelectStyle* select = nullptr;
};

// The select style's text style for state (1 selected, 2 disabled, else
// normal).
CTextStyle* TextStyleForState(const CSelectStyle* select, int state);
