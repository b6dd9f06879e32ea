/*
 * Formats rich text at an element's width and fits the element's height to the result. Text enters
 * through Load, which hands it to the renderer and substitutes a token if asked; the measured
 * height then sets the content height, or the content area sets the renderer's size. Draw paints
 * the background first and then plays either the element's own rendering or a run of lines from
 * another element.
 */
#include "ballot/TextElement.h"

#include <QPainter>

#include "ballot/style/GridStyle.h"
#include "ballot/style/TextStyle.h"
#include "platform/MulDiv.h"
#include "platform/qt/DrawnElementScope.h"

// One pixel is 15 twips, so 10 pixels give 150; multiplying first keeps the result exact.
int PixelsToTwips(int pixels) { return pixels * 1440 / 96; }
int TwipsToPixels(int twips) { return MulDiv(twips, 96, 1440); }

static CGridStyle* GridOf(const CTextStyle* style) { return style ? style->m_grid : nullptr; }

CTextElement::CTextElement(int left, int top, int right, int bottom, const std::string& t, CTextStyle* textStyle,
                           CStyleFont* fontOverride, int a, int c, int w, int offset, bool replace,
                           const std::string& token, const std::string& value)
    : CBallotElement(left, top, right, bottom, GridOf(textStyle)),
      CTextFields(textStyle, fontOverride, t, a, c, w, offset) {
    const int width = rect.Width();
    Load(t, PixelsToTwips(width), replace, token, value);
    // At width 0 the renderer formats nothing and measures 0, so the given height is kept.
    if (width > 0) SetContentHeight(TwipsToPixels(renderer.GetMeasuredHeight()));
    clip.bottom = rect.bottom;
}

CTextElement::CTextElement(const RECT& r, const std::string& t, CTextStyle* textStyle, CStyleFont* fontOverride,
                           int a, int c, int w, int offset, bool replace, const std::string& token,
                           const std::string& value)
    : CBallotElement(r, GridOf(textStyle)),
      CTextFields(textStyle, fontOverride, t, a, c, w, offset) {
    SetText(t, replace, token, value);
}

void CTextElement::SetStyle(CTextStyle* textStyle) {
    style = textStyle;
    grid = GridOf(textStyle);
    color = grid ? grid->m_background : nullptr;
}

void CTextElement::Load(const std::string& t, int widthTwips, bool replace, const std::string& token,
                        const std::string& value) {
    // The member keeps the text with its token; only the renderer's contents receive the value.
    text = t;
    renderer.SetText(text, widthTwips, CRtfRenderer::SF_RTF);
    // Replacing formats again when a width is set, so callers must read the measured height after
    // Load, not before.
    if (replace) renderer.ReplaceToken(token, value);
}

void CTextElement::SetText(const std::string& t, bool replace, const std::string& token, const std::string& value) {
    const RECT content = GetContentRect();
    // A frame wider than the element could leave a negative content width; it counts as 0, which
    // formats nothing.
    Load(t, PixelsToTwips(std::max(0, content.Width())), replace, token, value);
    SizeToStyle();
}

void CTextElement::SizeToStyle() {
    if (style && style->m_clipToText) {
        SetContentHeight(TwipsToPixels(renderer.GetMeasuredHeight()));
    } else {
        const RECT content = GetContentRect();
        // The renderer is given the whole content height here, which lets Draw centre a shorter
        // text within it.
        renderer.SetSize(QSize(PixelsToTwips(std::max(0, content.Width())), PixelsToTwips(std::max(0, content.Height()))));
    }
    clip.bottom = rect.bottom;
}

// Fitting formats the text anew: a drawing the cache holds at this width
// may be of the text the element held before.
int CTextElement::Refit(bool fit) {
    renderer.SetWidth(PixelsToTwips(std::max(0, GetContentRect().Width())), true);
    if (fit) {
        if (renderer.GetMeasuredHeight() > 0) SetContentHeight(TwipsToPixels(renderer.GetMeasuredHeight()));
    } else {
        SetContentHeight(1);
    }
    // The count belongs to the text formatted last by whichever renderer, so no other element may
    // be formatted between SetWidth and this call.
    return renderer.GetLineCount();
}

int CTextElement::Fit() {
    renderer.SetWidth(PixelsToTwips(std::max(0, GetContentRect().Width())), true);
    const int height = TwipsToPixels(renderer.GetMeasuredHeight());
    // Unlike Refit, which keeps the old height when nothing was measured, this shrinks the element
    // to one pixel.
    SetContentHeight(height > 0 ? height : 1);
    return renderer.GetLineCount();
}

void CTextElement::Draw(QPainter& painter, const RECT& update) {
    const CDrawnElementScope drawing(painter, drawnKind, rect.ToQRect());
    const QBrush* bg = grid ? grid->GetBackgroundBrush() : nullptr;
    const QBrush* fg = grid ? grid->GetForegroundBrush() : nullptr;
    if (DrawBackground(painter, update, bg, fg) != 1) return;
    const RECT content = GetContentRect();
    if (content.IsEmpty()) return;
    // A piece plays its source's renderer through a plain pointer, so the source must outlive it.
    // An element's own text is centred vertically: 300 twips of text in a height of 600 start 150
    // twips, or 10 pixels, down.
    if (sliceSource) sliceSource->renderer.DrawSlice(painter, content.ToQRect(), sliceTop);
    else renderer.Draw(painter, content.ToQRect(), CRtfRenderer::kAlignCenter, across);
}
