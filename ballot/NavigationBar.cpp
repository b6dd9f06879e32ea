/*
 * Lays out and runs a bar made of two buttons and a page text. Make works out three rectangles
 * inside the bar's content area and hands them to the constructor, which builds the child elements
 * from the ballot style. Mouse calls are offered to the buttons and come back as a code for the
 * one that took them. SetPageNumber prepares the page text's renderer, and Draw paints the
 * background, the buttons and the page text in that order.
 */
#include "ballot/NavigationBar.h"

#include "ballot/style/BallotStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/TextStyle.h"
#include "platform/qt/AnsiText.h"

// The style is kept by reference, so it must outlive the bar.
CNavigationBar::CNavigationBar(const RECT& r, const CBallotStyle& style, const RECT& previousRect,
                               const RECT& nextRect, const RECT& pageRect)
    : CBallotElement(r, style.m_navigationGrid), pageFormat(style.GetPageTextFormat()), m_style(style) {
    const CBallotButtonText& next = style.GetButtonText(BallotButton::Next);
    const CBallotButtonText& previous = style.GetButtonText(BallotButton::Previous);
    nextButton = std::make_unique<CButtonElement>(nextRect, next.caption, next.icon,
                                                  style.GetButtonStyle(BallotButton::Next));
    prevButton = std::make_unique<CButtonElement>(previousRect, previous.caption, previous.icon,
                                                  style.GetButtonStyle(BallotButton::Previous));
    pageText = std::make_unique<CTextElement>(pageRect, "", style.m_pageText);
}

std::unique_ptr<CNavigationBar> CNavigationBar::Make(const RECT& r, int mode, const CBallotStyle& style) {
    // A throwaway element with the bar's own rectangle and grid yields the content area the
    // finished bar will have.
    CBallotElement frame(r, style.m_navigationGrid);
    const RECT c = frame.GetContentRect();
    RECT previous, next, page;
    if (mode == 1) {
        // A height of 41 gives two rows of 20 and leaves the last pixel row unused.
        const int half = c.Height() / 2, middle = c.left + c.Width() / 2;
        page = {c.left, c.top, c.right, c.top + half};
        previous = {c.left, c.top + half, middle, c.top + 2 * half};
        next = {middle, c.top + half, c.right, c.top + 2 * half};
    } else {
        // The page text takes the rounding: a width of 100 gives 33, 34 and 33.
        const int third = c.Width() / 3;
        previous = {c.left, c.top, c.left + third, c.bottom};
        page = {c.left + third, c.top, c.right - third, c.bottom};
        next = {c.right - third, c.top, c.right, c.bottom};
    }
    return std::make_unique<CNavigationBar>(r, style, previous, next, page);
}

int CNavigationBar::OnLButtonDown(CBallotWindow* window, QPoint point) {
    if (nextButton->OnLButtonDown(window, point)) return kNext;
    if (prevButton->OnLButtonDown(window, point)) return kPrevious;
    return kNone;
}

int CNavigationBar::OnLButtonUp(CBallotWindow* window, QPoint point) {
    // Previous hears of the release only when Next did not take it.
    if (nextButton->OnLButtonUp(window, point)) return kNext;
    if (prevButton->OnLButtonUp(window, point)) return kPrevious;
    return kNone;
}

void CNavigationBar::SetPageNumber(int page, int count) {
    const std::string shown = m_style.FormatPageText(page, count);
    // Unchanged text skips a new layout.
    if (shown == m_shownPageText) return;
    m_shownPageText = shown;
    // A text element's text: rich text when the election wrote its format
    // so (at the size of the bar's captions), else plain text as it stands.
    const RECT content = pageText->GetContentRect();
    const int width = PixelsToTwips(std::max(0, content.Width()));
    // SetText activates the renderer and sets its height to the measured one, so SetSize must
    // follow to give it the content area's height for vertical placement.
    pageText->renderer.SetText(shown, width, CRtfRenderer::SF_RTF);
    pageText->text = shown;
    pageText->renderer.SetSize(QSize(width, PixelsToTwips(std::max(0, content.Height()))));
}

void CNavigationBar::Draw(QPainter& painter, const RECT& update) {
    if (!Intersects(update)) return;
    if (!DrawBackground(painter, update, grid ? grid->GetBackgroundBrush() : nullptr,
                        grid ? grid->GetForegroundBrush() : nullptr))
        return;
    // A disabled button shows its face without its caption.
    for (CButtonElement* button : {prevButton.get(), nextButton.get()}) {
        if (button->GetState() == 2) {
            const CGridStyle* g = button->grid;
            button->DrawBackground(painter, update, g ? g->GetBackgroundBrush() : nullptr,
                                   g ? g->GetForegroundBrush() : nullptr);
        } else {
            button->Draw(painter, update);
        }
    }
    pageText->Draw(painter, update);
}
