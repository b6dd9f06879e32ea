#pragma once
// What the polls-open, instruction, ballot, exit and administrator screens share: the three
// styles of their display texts (black, no background, plain one-pixel
// bands, centred, word-wrapped) and the display texts made over a
// placeholder control's rectangle; the screen texts of one language; the
// election total as shown; and how a screen reports its failure.

#include <memory>
#include <string>

#include "ballot/ElementRect.h"

class CCastwellTextSet;
class CColorStyle;
class CDaoDatabase;
class CElectionDoc;
class CFormView;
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
    // the label overrides -1, clipLines, -1, no token replacement.
    std::unique_ptr<CTextElement> MakeText(const RECT& r, const std::string& text, int clipLines = 1) const;

    // A display text in place of the form's control id, which is removed
    // (no such control: the internal error).
    std::unique_ptr<CTextElement> TextInPlaceOf(CFormView& form, int id, const std::string& text) const;

private:
    std::unique_ptr<CColorStyle> m_black;
    std::unique_ptr<CGridStyle> m_grid;
    std::unique_ptr<CTextStyle> m_text;
};

// The screen texts of language, open on the election's database. No open
// election or no row for the language: the internal error.
std::unique_ptr<CCastwellTextSet> OpenScreenTexts(CElectionDoc* document, int language);

// The election total as the screens show it: eight digits, zero-filled.
std::string PublicCountText(int count);

// A screen's failure: written to the audit log (whose own failure must not
// hide this one) and reported to the terminal as fatal.
void ReportScreenFailure(const std::string& text);
