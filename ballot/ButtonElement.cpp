#include "ballot/ButtonElement.h"

#include <algorithm>

#include "ballot/BallotWindow.h"
#include "ballot/style/ButtonStyle.h"
#include "ballot/style/PicTextStyle.h"

static CTextStyle* UpText(const CButtonStyle* style) {
    return style && style->m_up ? style->m_up->m_text : nullptr;
}

CButtonElement::CButtonElement(const RECT& r, const std::string& caption, const std::string& /*iconFile*/,
                               CButtonStyle* style)
    : CTextElement(r, caption, UpText(style)), buttonStyle(style) {
    drawnKind = "button";
    // A caption is the election's text, aligned for wherever else it is
    // shown (a party's text is also the candidates' party line): on a
    // button it stands in the middle.
    across = CRtfRenderer::kCentredAcross;
}

int CButtonElement::SetState(CBallotWindow* window, int newState) {
    if (buttonStyle) {
        const CPicTextStyle* face = newState == 1   ? buttonStyle->m_pressed
                                    : newState == 2 ? buttonStyle->m_disabled
                                                    : buttonStyle->m_up;
        SetStyle(face ? face->m_text : nullptr);
        // Another face may frame the caption differently: it is formatted
        // for the content area it is now shown in.
        const RECT content = GetContentRect();
        const int width = PixelsToTwips(std::max(0, content.Width()));
        if (width != renderer.GetWidth() && width > 0)
            renderer.SetSize(QSize(width, PixelsToTwips(std::max(0, content.Height()))));
    }
    state = newState;
    if (window) window->InvalidateRect(rect.ToQRect(), false);
    return state;
}

int CButtonElement::Enable(CBallotWindow* window, bool enable) {
    if (!enable) return SetState(window, 2);
    if (state == 2) return SetState(window, 0);
    return state;
}

int CButtonElement::OnLButtonDown(CBallotWindow* window, QPoint point) {
    if (state == 2 || !rect.Contains(point.x(), point.y())) return 0;
    SetState(window, 1);
    if (window) window->SetCapture();
    return 1;
}

int CButtonElement::OnLButtonUp(CBallotWindow* window, QPoint /*point*/) {
    if (state != 1) return 0;
    SetState(window, 0);
    if (window) window->ReleaseCapture();
    return 1;
}
