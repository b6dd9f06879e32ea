#pragma once
// A framed rich-text element: its text is formatted by a renderer at the
// element's width (twips: pixels times 15) and played into its content
// rectangle. The label overrides (-1: the text style's) are used when the
// element is copied into a label.

#include <cstdint>
#include <string>

#include "ballot/BallotElement.h"
#include "ballot/TextFields.h"
#include "ballot/RtfRenderer.h"

class CStyleFont;
class CTextStyle;

// Pixels to the renderer's twips at the screen's 96 dots per inch, and back.
int PixelsToTwips(int pixels);
int TwipsToPixels(int twips);

class CTextElement : public CBallotElement, public CTextFields {
public:
    // Loaded at the full width of the rectangle and fitted to the text when
    // the width is above 0.
    CTextElement(int left, int top, int right, int bottom, const std::string& text, CTextStyle* style,
                 CStyleFont* font = nullptr, int align = -1, int clipLines = -1, int wrap = -1,
                 int firstLineOffset = 0, bool replace = false, const std::string& token = "",
                 const std::string& value = "");
    // Loaded at the content width; fitted to the text when the style clips
    // to the text, else the text gets the whole content area.
    CTextElement(const RECT& r, const std::string& text, CTextStyle* style, CStyleFont* font = nullptr,
                 int align = -1, int clipLines = -1, int wrap = -1, int firstLineOffset = 0, bool replace = false,
                 const std::string& token = "", const std::string& value = "");
    CTextElement(const CTextElement&) = delete;
    CTextElement& operator=(const CTextElement&) = delete;

    // New text, loaded and sized as the rectangle constructor does.
    void SetText(const std::string& text, bool replace = false, const std::string& token = "",
                 const std::string& value = "");
    // Formats at the content width; with fit the content height becomes the
    // text's (unchanged when nothing rendered), without it 1. Returns lines.
    int Refit(bool fit);
    // Formats at the content width and fits the height (1 for no text).
    int Fit();
    void Draw(QPainter& painter, const RECT& update);
    // Makes the element a piece of source's text: it shows that text's lines
    // from skipPixels down (whole lines, as the layout cut them) in its
    // content area, and no more. The piece formats nothing of its own.
    void ShowSlice(CTextElement* source, int skipPixels) {
        sliceSource = source;
        sliceTop = skipPixels;
    }

    // Takes a text style's grid and its background colour.
    void SetStyle(CTextStyle* textStyle);

    CRtfRenderer renderer;
    // What the element is to whoever records the drawing ("text", "button").
    const char* drawnKind = "text";
    // How the lines sit across the content area: as their paragraphs align
    // them, or centred as a block (a button's caption).
    CRtfRenderer::HorizontalPlacement across = CRtfRenderer::kAsAligned;
    // A piece: the element whose text it shows, and where its run of lines
    // starts in that text (pixels).
    CTextElement* sliceSource = nullptr;
    int sliceTop = 0;

private:
    void Load(const std::string& text, int widthTwips, bool replace, const std::string& token,
              const std::string& value);
    void SizeToStyle();
};
