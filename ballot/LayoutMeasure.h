#pragma once
// What the issue layout learns of its texts and considerations: their
// heights and line breaks at a width. The screen's measure formats the rich
// text; tests give a measure of plain numbers so that every rule of the
// layout can be met exactly.

#include <vector>

class CConsideration;
class CLabelElement;
class CTextElement;
class QPainter;

class CLayoutMeasure {
public:
    virtual ~CLayoutMeasure() = default;
    // Places text at left, top over right - left and fits it. Returns the
    // line boundaries of its content in pixels from the content top: 0, the
    // top of every later line, and the fitted content height last; a text
    // without lines gives {0, height}.
    virtual std::vector<int> FitText(CTextElement& text, int left, int top, int right) = 0;
    // The height of one line of the text: what the minimum line counts of
    // a cut are measured in.
    virtual int LineHeight(CTextElement& text) = 0;
    // Lays the consideration out at left, top over width in column; returns
    // its height.
    virtual int LayOutConsideration(CConsideration& c, int column, int left, int top, int width) = 0;
    // Wraps the label at its width, fitting its height; returns its height.
    virtual int WrapLabel(CLabelElement& label) = 0;
};

// The measure of the screen: texts formatted by the rich-text renderer,
// labels wrapped with the painter's device.
class CScreenMeasure : public CLayoutMeasure {
public:
    explicit CScreenMeasure(QPainter& painter) : m_painter(painter) {}
    std::vector<int> FitText(CTextElement& text, int left, int top, int right) override;
    int LineHeight(CTextElement& text) override;
    int LayOutConsideration(CConsideration& c, int column, int left, int top, int width) override;
    int WrapLabel(CLabelElement& label) override;

private:
    QPainter& m_painter;
};
