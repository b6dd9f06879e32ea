#pragma once
// What the polls-open, instruction and exit screens share: the three styles
// of their display texts (black, no background, plain one-pixel bands,
// centred, word-wrapped) and the display texts made over a
// placeholder control's rectangle; and the screen texts of one language.

#include <memory>
#include <string>

#include "ballot/ElementRect.h"

class CCastwellTextSet;
class CColorStyle;
class CDaoDatabase;
class CElectionDoc;
class CGridStyle;
class CTextElement;
class CTextStyle;

class CScreenTextStyles {
public:
    // fitHeight: a display text takes the height of its text (else the whole
    // rectangle).
    explicit CScreenTextStyles(bool fitHeight);
    ~CScreenTextStyles();

    // A display text over r: the screen's text style, no font of its own,
    // one line at least, no token replacement.
    std::unique_ptr<CTextElement> MakeText(const RECT& r, const std::string& text) const;

private:
    std::unique_ptr<CColorStyle> m_black;
    std::unique_ptr<CGridStyle> m_grid;
    std::unique_ptr<CTextStyle> m_text;
};

// The screen texts of language, open on the election's database. No open
// election or no row for the language: the internal error.
std::unique_ptr<CCastwellTextSet> OpenScreenTexts(CElectionDoc* document, int language);
