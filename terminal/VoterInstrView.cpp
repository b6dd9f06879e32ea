/*
 * Lays out and draws the instruction screen, and moves on to the ballot when the Start button
 * accepts a touch. Build runs from OnInitialUpdate: it reads the texts and names from the election
 * database and turns each into an element placed over a hidden template control. OnDraw then only
 * paints these elements, and the mouse handlers pass touches to the button. Each entry point
 * catches its exceptions and hands them to ReportFailure, whose stored text also switches off
 * further drawing.
 */
#include "terminal/VoterInstrView.h"

#include <QPainter>

#include "ballot/ButtonElement.h"
#include "ballot/RtfRenderer.h"
#include "ballot/TextElement.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/StyleSheet.h"
#include "election/AffiliationRecSet.h"
#include "election/CastwellTextSet.h"
#include "election/ElectionInfoSet.h"
#include "election/Level2Set.h"
#include "election/RecordsetFilters.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "terminal/CastwellApp.h"
#include "terminal/ScreenTextStyles.h"

using Kind = CDialogTemplate::Kind;

namespace {

// Size, in half-points, of the precinct's and the party's names.
constexpr int kNameSize = 28;
// What the two names are to whoever records the drawing: names the screen
// sets in its own size, not texts the election sets.
constexpr const char* kNameKind = "name";

}  // namespace

CVoterInstrView::CVoterInstrView(QWidget* parent)
    : CTouchFormView(IDD, 253, 288,
                {
                    // The corner's counter label is as wide as the exit
                    // screen's, so the election's label for it fits in
                    // every language.
                    {IDC_COUNTER_LABEL, Kind::Text, "Election Total", 0, 1, 97, 10},
                    {IDC_PUBLIC_COUNT, Kind::CenteredText, "", 100, 1, 49, 10},
                    {IDC_ELECTION_LABEL, Kind::Text, "Election", 13, 19, 40, 10},
                    {IDC_ELECTION_NAME, Kind::Text, "", 56, 18, 181, 30},
                    {IDC_PRECINCT_LABEL, Kind::Text, "Precinct", 16, 52, 36, 10},
                    {IDC_PRECINCT_NAME, Kind::Text, "", 56, 52, 181, 10},
                    {IDC_PARTY_LABEL, Kind::Text, "Party", 16, 67, 36, 10},
                    {IDC_PARTY_NAME, Kind::Text, "", 56, 67, 181, 10},
                    {IDC_INSTRUCTIONS, Kind::Text, "", 7, 86, 230, 134},
                    {IDC_BUTTON_HEADER, Kind::CenteredText, "TO BEGIN VOTING TOUCH START BUTTON", 50, 223, 153, 15},
                    {IDC_START, Kind::GroupBox, "Start Button", 64, 251, 110, 20},
                }) {
    setParent(parent);
    CreateControls();
    // These controls serve as a layout only: they stay hidden while AreaOf reads their geometry
    // for the drawn elements. The two counter controls are left out because the count is shown in
    // its own control, and the counter label is replaced separately in Build.
    for (int id : {IDC_ELECTION_LABEL, IDC_ELECTION_NAME, IDC_PRECINCT_LABEL, IDC_PRECINCT_NAME, IDC_PARTY_LABEL,
                   IDC_PARTY_NAME, IDC_INSTRUCTIONS, IDC_BUTTON_HEADER, IDC_START})
        Control(id)->hide();
}

// Defined here, where the element classes are complete, as the unique_ptr members need for
// deleting them.
CVoterInstrView::~CVoterInstrView() = default;

// Gives the rectangle of a template control, hidden or not. An id without a control throws, so a
// mistake in the template ends in a reported failure instead of a null access.
RECT CVoterInstrView::AreaOf(int id) const {
    QWidget* control = Control(id);
    if (!control)
        ThrowInternalError();
    return RECT::FromQRect(control->geometry());
}

// The text is stored before it is reported, since OnDraw paints nothing once m_strError is filled.
// A repaint during the report therefore does not run into the same fault again.
void CVoterInstrView::ReportFailure(const std::string& text) {
    m_strError = text;
    ReportScreenFailure(text);
}

void CVoterInstrView::OnInitialUpdate() {
    try {
        CTouchFormView::OnInitialUpdate();
        Build();
    } catch (const CException& e) {
        ReportFailure("Error initializing voter instruction view: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error initializing voter instruction view.");
    }
}

void CVoterInstrView::Build() {
    CCastwellApp* app = CCastwellApp::Instance();
    CElectionDoc* doc = app ? app->GetDocument() : nullptr;
    CStyleSheet* sheet = doc ? doc->GetStyleSheet() : nullptr;
    // One test covers three cases, because a missing application or document also leaves the sheet
    // null.
    if (!sheet)
        ThrowInternalError();
    CenterControls({IDC_PUBLIC_COUNT, IDC_COUNTER_LABEL});
    const int language = app->GetLanguageId();
    std::unique_ptr<CCastwellTextSet> texts = OpenScreenTexts(doc, language);

    // The screen may be built only once per view. A second call finds the button, throws, and is
    // reported by OnInitialUpdate.
    if (m_startButton)
        ThrowInternalError();
    const CBallotStyle& style = sheet->m_ballotStyle;
    // The caption comes from the texts of the voter's language, while the icon and the look come
    // from the ballot style.
    m_startButton = std::make_unique<CButtonElement>(AreaOf(IDC_START), texts->m_VIF_ButtonText,
                                                     style.GetButtonText(BallotButton::Start).icon,
                                                     style.GetButtonStyle(BallotButton::Start));
    m_startButton->SetState(this, 0);

    m_styles = std::make_unique<CScreenTextStyles>(false);
    m_electionLabel = m_styles->MakeText(AreaOf(IDC_ELECTION_LABEL), texts->m_VIF_ElectionLabel);
    m_precinctLabel = m_styles->MakeText(AreaOf(IDC_PRECINCT_LABEL), texts->m_VIF_Precinct);
    m_instructions = m_styles->MakeText(AreaOf(IDC_INSTRUCTIONS), texts->m_VIF_Instructions);
    m_buttonHeader = m_styles->MakeText(AreaOf(IDC_BUTTON_HEADER), texts->m_VIF_ButtonHeader);

    CElectionInfoSet election(doc->GetDatabase());
    // The language is a parameter of the query and has to be set before Open runs it.
    election.m_LangParam = static_cast<std::int16_t>(language);
    election.Open();
    // An election without a description row in this language stops the build, whereas a missing
    // precinct or party below only leaves its name blank.
    if (election.IsEOF())
        ThrowInternalError();
    m_electionName = m_styles->MakeText(AreaOf(IDC_ELECTION_NAME), election.m_Description);
    election.Close();

    CLevel2Set precinct(doc->GetDatabase());
    precinct.OpenForLevel(app->GetCardLevel1Id(), app->GetCardLevel2Id());
    const std::string precinctName = precinct.IsEOF() ? std::string() : precinct.m_Name;
    precinct.Close();
    // The name is wrapped as an RTF paragraph that carries its own size: 28 half-points are 14
    // points.
    m_precinctName = m_styles->MakeText(AreaOf(IDC_PRECINCT_NAME), MakeRtfParagraph(precinctName, kNameSize));
    m_precinctName->drawnKind = kNameKind;

    // Without a party, the id being 0 or less, neither party element is made and both pointers
    // stay null, which PartyLabel and PartyName then return.
    if (app->GetPartyId() > 0) {
        m_partyLabel = m_styles->MakeText(AreaOf(IDC_PARTY_LABEL), texts->m_VIF_Party);
        CAffiliationRecSet party(doc->GetDatabase());
        party.AppendFilter(" GPEntityId = ? ", {IdValue(app->GetPartyId())});
        party.Open();
        const std::string partyName = party.IsEOF() ? std::string() : party.m_Description;
        party.Close();
        m_partyName = m_styles->MakeText(AreaOf(IDC_PARTY_NAME), MakeRtfParagraph(partyName, kNameSize));
        m_partyName->drawnKind = kNameKind;
    }

    // The counter label takes the place of its placeholder.
    m_counterLabel = m_styles->TextInPlaceOf(*this, IDC_COUNTER_LABEL, texts->m_CounterLabel);
    // The count is read once while building; painting does not refresh it.
    m_strPublicCount = PublicCountText(doc->GetPublicCount());
    SetControlText(IDC_PUBLIC_COUNT, m_strPublicCount);
    texts->Close();
}

// Draws nothing before Build has made the button or after any failure. Elements are tested one by
// one because a pointer may be null.
void CVoterInstrView::OnDraw(QPainter& painter, const RECT& /*update*/) {
    if (!m_startButton || !m_strError.empty())
        return;
    try {
        const RECT client = RECT::FromQRect(rect());
        // The cast of the button gives the braced list a single element type; without it the
        // loop's type could not be deduced.
        for (CTextElement* text : {static_cast<CTextElement*>(m_startButton.get()), m_electionName.get(),
                                   m_instructions.get(), m_buttonHeader.get(), m_electionLabel.get(),
                                   m_counterLabel.get(), m_precinctLabel.get(), m_precinctName.get()}) {
            if (text)
                text->Draw(painter, client);
        }
        CCastwellApp* app = CCastwellApp::Instance();
        // The party is asked for again at each drawing, so the two party elements disappear if the
        // application no longer has one.
        if (app && app->GetPartyId() > 0) {
            if (m_partyLabel)
                m_partyLabel->Draw(painter, client);
            if (m_partyName)
                m_partyName->Draw(painter, client);
        }
    } catch (const CException& e) {
        ReportFailure("Error drawing instruction screen: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error drawing instruction screen.");
    }
}

void CVoterInstrView::OnLButtonDown(QPoint point) {
    try {
        if (m_startButton)
            m_startButton->OnLButtonDown(this, point);
    } catch (const CException& e) {
        ReportFailure("Error processing button down message: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error processing butotn down message.");
    }
}

// The ballot opens on release, not on press, and only if the button's own handler returns true for
// the point. Any other release leaves the view state as it is.
void CVoterInstrView::OnLButtonUp(QPoint point) {
    try {
        if (m_startButton && m_startButton->OnLButtonUp(this, point)) {
            if (CCastwellApp* app = CCastwellApp::Instance())
                app->SetViewState(CCastwellApp::kBallot);
        }
    } catch (const CException& e) {
        ReportFailure("Error processing button up message: " + CaughtErrorText(e));
    } catch (...) {
        ReportFailure("Unknown error processing button up message.");
    }
}

