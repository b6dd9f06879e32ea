#pragma once
// A plain-text label whose text style follows a state: 0 normal,
// 1 selected, 2 disabled.

#include <string>

#include "ballot/LabelElement.h"

class CSelectStyle;

class CStateLabel : public CLabelElement {
public:
    CStateLabel(int left, int top, int right, int bottom, CSelectStyle* selectStyle, const std::string& text,
                int padLeftOverride = -1);
    // An empty label as high as the top side of the normal style's frame:
    // a line separator.
    CStateLabel(int left, int top, int width, CSelectStyle* selectStyle);
    void SetState(int state);
    // Draws only the top side of the frame (a separator between lines).
    void DrawTopSideOnly(QPainter& painter, const RECT& update);

    CSelectStyle* select = nullptr;
};
