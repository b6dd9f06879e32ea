/*
 * Offers the party ballots for the inserted card as touch buttons and carries out the voter's
 * choice. BuildScreen fills m_buttons and m_partyIds in step, so the index of a touched button
 * also finds its party in FinishSelection. That method asks for confirmation, hands the party to
 * the application, has the ballot looked up and sets the next view state. Exceptions while
 * building, drawing or finishing end in Fail, which keeps the message and reports it.
 */
#include "terminal/OpenPrimView.h"

#include <QLabel>
#include <cstdio>

#include "ballot/ButtonElement.h"
#include "ballot/RtfRenderer.h"
#include "ballot/TextElement.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/StyleSheet.h"
#include "election/BallotWithAffTextSet.h"
#include "election/ElectionInfo.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "terminal/CastwellApp.h"
#include "terminal/ScreenTextStyles.h"
#include "terminal/PartyConfirmDlg.h"

using Kind = CDialogTemplate::Kind;

namespace {

// The buttons' captions are rendered up to five times larger than the
// ballot's while they are built; the ballot's magnification comes back
// afterwards, also when building fails.
class CCaptionMagnification {
public:
    CCaptionMagnification() : m_saved(CRtfRenderer::GetMagnification()) {}
    ~CCaptionMagnification() { CRtfRenderer::SetMagnification(m_saved); }
    CCaptionMagnification(const CCaptionMagnification&) = delete;
    CCaptionMagnification& operator=(const CCaptionMagnification&) = delete;
    // Multiplies the saved value, not the current one, so successive calls do not build on each
    // other: from 100, Times(5) sets 500 and a following Times(4) sets 400.
    void Times(int factor) { CRtfRenderer::SetMagnification(m_saved * factor); }

private:
    std::int32_t m_saved;
};

constexpr int kLargestCaption = 5;

// The caption's lines fit the button's face.
bool CaptionFits(CButtonElement& button) {
    // The renderer measures in twips and the button's rectangle is in pixels, so the height is
    // converted before the two are compared.
    return TwipsToPixels(button.renderer.GetMeasuredHeight()) <= button.GetContentRect().Height();
}

}  // namespace

COpenPrimView::COpenPrimView(QWidget* parent)
    : CTouchFormView(IDD, 241, 148,
                     {
                         {IDC_PROMPT, Kind::CenteredText, "Select the ballot you want to vote on", 20, 14, 201, 12},
                         {IDC_COUNTER_CAPTION, Kind::Text, "", 0, 3, 50, 10},
                         {IDC_COUNTER, Kind::CenteredText, "", 52, 3, 49, 10},
                     }) {
    setParent(parent);
    CreateControls();
    if (auto* caption = qobject_cast<QLabel*>(Control(IDC_COUNTER_CAPTION)))
        caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

COpenPrimView::~COpenPrimView() = default;

void COpenPrimView::Fail(const std::string& text) {
    m_strError = text;
    ReportScreenFailure(text);
}

void COpenPrimView::OnInitialUpdate() {
    try {
        BuildScreen();
    } catch (const CException& e) {
        Fail("Error initializing open primary screen: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error initializing open primary screen.");
    }
}

// Stretches the controls from the form's design size to the view's real size, in fixed-point steps
// of 1/1024. With a design width of 400 and a view width of 1000, fx is 2560 and a left edge of
// 100 moves to 250.
void COpenPrimView::ScaleControls() {
    const QSize design = DesignSize();
    // Both values are divisors below, so a form without a size is refused.
    if (design.width() <= 0 || design.height() <= 0)
        ThrowInternalError();
    const long long fx = static_cast<long long>(width()) * 1024 / design.width();
    const long long fy = static_cast<long long>(height()) * 1024 / design.height();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant id = child->property("dialogControlId");
        // Children without a control id are left alone, and the two counter controls keep their
        // unscaled place and size.
        if (!id.isValid() || id.toInt() == IDC_COUNTER_CAPTION || id.toInt() == IDC_COUNTER)
            continue;
        const QRect r = child->geometry();
        const int left = static_cast<int>(r.left() * fx / 1024);
        // The right edge is scaled instead of the width, so controls that touch in the design
        // still touch after rounding.
        const int right = static_cast<int>((r.left() + r.width()) * fx / 1024);
        const int top = static_cast<int>(r.top() * fy / 1024);
        const int bottom = static_cast<int>((r.top() + r.height()) * fy / 1024);
        child->setGeometry(left, top, right - left, bottom - top);
    }
}

void COpenPrimView::BuildScreen() {
    CTouchFormView::OnInitialUpdate();
    CCastwellApp* app = CCastwellApp::Instance();
    CElectionDoc* doc = app ? app->GetDocument() : nullptr;
    if (!doc || !doc->GetDatabase() || !doc->GetStyleSheet() || !doc->GetElectionInfo())
        ThrowInternalError();
    ScaleControls();

    m_strCounter = PublicCountText(doc->GetPublicCount());
    m_strCounterCaption = "Election Total";

    const QRect client = rect();
    // The first button's place; the others are stepped from it. In a client area of 1200 by 800 it
    // is 400 wide and 57 high at top 200, so seven rows end at 599 and stay on the screen.
    RECT place{0, client.height() / 4, client.width() / 3, client.height() / 4 + client.height() / 14};
    CButtonStyle* style = doc->GetStyleSheet()->m_ballotStyle.GetButtonStyle(BallotButton::Previous);
    {
        // The enclosing block ends this object's life, and with it the enlarged magnification, as
        // soon as the buttons are made.
        CCaptionMagnification magnification;
        CBallotWithAffTextSet set(doc->GetDatabase());
        const std::vector<CBallotWithAffTextSet::PartyBallot> ballots =
            set.ReadPartyBallots(app->GetCardLevel1Id(), app->GetCardLevel2Id(), app->GetCardLevel3Id(),
                                 app->GetLanguageId(), doc->GetElectionInfo()->GetDefaultLanguageId());
        // Both lists are emptied together, because an index has to mean the same ballot in each.
        m_buttons.clear();
        m_partyIds.clear();
        for (const CBallotWithAffTextSet::PartyBallot& ballot : ballots) {
            if (m_buttons.size() == kMaxBallots)
                break;
            m_partyIds.push_back(ballot.GPEntityID);
            // Five times the ballot's text, or as large as still fits the
            // button: a caption cut or squeezed to fit could not be read.
            std::unique_ptr<CButtonElement> button;
            // Each try makes a new element under the new magnification, from 5 down to 1, and
            // stops at the first whose caption fits. If even factor 1 does not fit, that last
            // element is kept, so the button is never null.
            for (int factor = kLargestCaption; factor >= 1; --factor) {
                magnification.Times(factor);
                button = std::make_unique<CButtonElement>(place, ballot.Description, "", style);
                if (CaptionFits(*button))
                    break;
            }
            m_buttons.push_back(std::move(button));
            const int width = place.Width();
            place.left += width;
            place.right += width;
            // After three buttons the place has moved past the right edge, so it returns to the
            // left and drops by one button height: with 57-pixel buttons, from top 200 to 257.
            if (m_buttons.size() % kButtonsPerRow == 0) {
                const int height = place.Height();
                place = RECT{0, place.top + height, width, place.bottom + height};
            }
        }
    }
    // A screen without a button would hold the voter with no way on.
    if (m_buttons.empty())
        throw CAPPException("No party ballot for this voter.");
    SetControlText(IDC_COUNTER, m_strCounter);
    SetControlText(IDC_COUNTER_CAPTION, m_strCounterCaption);
}

void COpenPrimView::OnDraw(QPainter& painter, const RECT& update) {
    try {
        for (const auto& button : m_buttons)
            button->Draw(painter, update);
    } catch (const CException& e) {
        Fail("Error drawing open primary screen: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error drawing open primary screen.");
    }
}

void COpenPrimView::OnLButtonDown(QPoint point) {
    // The point goes to all buttons; this view does no hit test of its own.
    for (const auto& button : m_buttons)
        button->OnLButtonDown(this, point);
}

void COpenPrimView::OnLButtonUp(QPoint point) {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // The button reports whether the release completes a touch on it, and its index then
        // stands for the party.
        if (m_buttons[i]->OnLButtonUp(this, point))
            FinishSelection(i);
    }
}

void COpenPrimView::FinishSelection(std::size_t index) {
    try {
        if (index >= m_buttons.size())
            ThrowInternalError();
        CCastwellApp* app = CCastwellApp::Instance();
        CPartyConfirmDlg confirm(nullptr);
        // The caption may be rich text; the dialog turns it into plain words for its message.
        m_strBallotName = m_buttons[index]->text;
        confirm.m_strBallotName = m_strBallotName;
        if (confirm.DoModal() != IDOK)
            return;  // Reselect Party: the screen and the card stay as they are
        // Set only after the confirmation, so going back leaves the card's party untouched, and
        // before the lookup, which has to find the ballot for this party.
        app->SetPartyId(m_partyIds[index]);
        if (!app->FindBallotForCard()) {
            app->ReleaseCard();
            // The state is tested again after the release, so that a state already changed in the
            // meantime is not overwritten.
            if (app->GetViewState() == CCastwellApp::kPartyChoice)
                app->SetViewState(CCastwellApp::kPollsOpen);
            return;
        }
        if (app->IsAudioBallotCard())
            app->RunAudioBallot();
        else
            app->SetViewState(CCastwellApp::kInstructions);
    } catch (const CException& e) {
        Fail("Error finishing open primary screen." + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error finishing open primary screen.");
    }
}
