#include "ballot/LayoutMeasure.h"

#include <algorithm>

#include "ballot/Consideration.h"
#include "ballot/LabelElement.h"
#include "ballot/TextElement.h"

std::vector<int> CScreenMeasure::FitText(CTextElement& text, int left, int top, int right) {
    text.SetRect(left, top, right, top + 1);
    text.Fit();
    const int height = std::max(0, text.GetContentRect().Height());
    std::vector<int> bounds{0};
    const std::vector<int32_t> tops = text.renderer.GetLineTops();
    // Line tops in pixels, each cut where the next line starts; the first
    // line starts at the top however the text's spacing places it.
    for (std::size_t i = 1; i < tops.size(); ++i) {
        const int y = std::clamp(TwipsToPixels(tops[i]), bounds.back(), height);
        bounds.push_back(y);
    }
    bounds.push_back(height);
    return bounds;
}

int CScreenMeasure::LineHeight(CTextElement& text) {
    // The texts carry their own fonts, so the line is the text's first one.
    const std::vector<int32_t> tops = text.renderer.GetLineTops();
    if (tops.size() >= 2) return TwipsToPixels(tops[1] - tops[0]);
    return TwipsToPixels(text.renderer.GetMeasuredHeight());
}

int CScreenMeasure::LayOutConsideration(CConsideration& c, int column, int left, int top, int width) {
    return c.Layout(m_painter, column, left, top, width);
}

int CScreenMeasure::WrapLabel(CLabelElement& label) {
    label.Wrap(m_painter, true);
    return label.rect.Height();
}
