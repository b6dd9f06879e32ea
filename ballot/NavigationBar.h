#pragma once
// The bar with the Previous and Next buttons and the page number. The
// ballot layout makes it and decides where its parts stand.

#include <QPoint>
#include <memory>
#include <string>

#include "ballot/BallotElement.h"
#include "ballot/ButtonElement.h"
#include "ballot/TextElement.h"

class CBallotStyle;
class CBallotWindow;

class CNavigationBar : public CBallotElement {
public:
    enum { kNone = 0, kNext = 1, kPrevious = 2 };

    CNavigationBar(const RECT& r, const CBallotStyle& style, const RECT& previousRect, const RECT& nextRect,
                   const RECT& pageRect);
    // The bar over r with its parts placed by mode on its content area:
    // 0 across the ballot (Previous, page text, Next side by side in thirds),
    // 1 inside a column (the page text above, Previous and Next below).
    static std::unique_ptr<CNavigationBar> Make(const RECT& r, int mode, const CBallotStyle& style);

    // The Next button, then the Previous button: 1 Next, 2 Previous, 0 none.
    int OnLButtonDown(CBallotWindow* window, QPoint point);
    int OnLButtonUp(CBallotWindow* window, QPoint point);
    // Shows "page of count" by the ballot style's pattern (page from 1).
    void SetPageNumber(int page, int count);
    void Draw(QPainter& painter, const RECT& update);

    std::string pageFormat;
    std::unique_ptr<CTextElement> pageText;
    std::unique_ptr<CButtonElement> nextButton;
    std::unique_ptr<CButtonElement> prevButton;

private:
    const CBallotStyle& m_style;
    std::string m_shownPageText;
};
