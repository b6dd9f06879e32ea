/*
 * Lets the voter pick a ballot language and then moves the terminal to its next screen. The form's
 * controls serve mostly as placeholders: BuildScreen reads their centred rectangles and makes
 * drawn elements there, which OnDraw paints and the mouse handlers feed with presses and releases.
 * The chosen language lives in the application object, not here; a language touch sets it and then
 * calls ApplyLanguage, which reads it back and loads the matching texts. Button i and slot i
 * belong together, and the release handler depends on that pairing.
 */
#include "terminal/LangSelView.h"

#include <QWidget>
#include <cstdio>

#include "ballot/ButtonElement.h"
#include "ballot/TextElement.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/StyleSheet.h"
#include "ballot/style/TextStyle.h"
#include "election/CastwellTextSet.h"
#include "election/ElectionInfo.h"
#include "election/LanguagesSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "terminal/CastwellApp.h"
#include "terminal/ScreenTextStyles.h"

using Kind = CDialogTemplate::Kind;

namespace {

std::vector<CDialogTemplate::Item> Form179() {
    std::vector<CDialogTemplate::Item> items = {
        // The corner's counter label is as wide as the exit screen's, so the
        // election's label for it fits in every language.
        {CLangSelView::IDC_COUNTER, Kind::CenteredText, "", 100, 3, 49, 10},
        {CLangSelView::IDC_COUNTER_LABEL, Kind::Text, "Election Total", 0, 3, 97, 10},
        {CLangSelView::IDC_HEADER, Kind::CenteredText, "", 10, 18, 223, 30},
        {CLangSelView::IDC_START, Kind::GroupBox, "Start Button", 81, 155, 81, 18},
    };
    for (int i = 0; i < CLangSelView::kMaxLanguages; ++i) {
        // Slots fill row by row. For i = 5, column 1 and row 2 give x = 125 and y = 94, with id
        // 1059. The last slot, i = 9, ends at y = 150, just above the Start box at 155, so an
        // eleventh would overlap it.
        const int column = i % 2;
        const int row = i / 2;
        items.push_back({CLangSelView::IDC_FIRST_LANGUAGE + i, Kind::GroupBox, "Language", 14 + column * 111,
                         54 + row * 20, 104, 16});
    }
    return items;
}

// The screen texts of one language; an unknown language reads as empty texts.
struct ScreenTexts {
    std::string counterLabel, header, langButton, start;
};

ScreenTexts ReadTexts(CCastwellTextSet& set) {
    if (set.IsEOF())
        return {};
    // The values are matched by position to counterLabel, header, langButton and start. All are
    // strings, so a changed order would still compile and put texts in the wrong places.
    return {set.m_CounterLabel, set.m_LSF_Header, set.m_LSF_LangButtonText, set.m_LSF_ButtonText};
}

}  // namespace

CLangSelView::CLangSelView(QWidget* parent) : CTouchFormView(IDD, 243, 178, Form179()) {
    setParent(parent);
    CreateControls();
    // Hidden controls still supply the rectangles for the elements drawn in their place. The
    // language boxes below are hidden for the same reason, which also leaves unused slots
    // invisible.
    Control(IDC_HEADER)->hide();
    Control(IDC_START)->hide();
    for (int i = 0; i < kMaxLanguages; ++i) {
        m_slots[i] = {IDC_FIRST_LANGUAGE + i, -1};
        Control(m_slots[i].groupBox)->hide();
    }
}

// Defined here, where the element and style types are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
CLangSelView::~CLangSelView() = default;

// Checks everything the callers go on to use, so they can dereference the application, database,
// election information and style sheet without tests of their own.
CElectionDoc* CLangSelView::Document() const {
    CCastwellApp* app = CCastwellApp::Instance();
    CElectionDoc* doc = app ? app->GetDocument() : nullptr;
    if (!doc || !doc->GetDatabase() || !doc->GetElectionInfo() || !doc->GetStyleSheet())
        ThrowInternalError();
    return doc;
}

// Keeps the text before reporting it, so GetLastError already returns it while the report runs.
void CLangSelView::Fail(const std::string& text) {
    m_strError = text;
    ReportScreenFailure(text);
}

void CLangSelView::OnInitialUpdate() {
    try {
        BuildScreen();
    } catch (const CException& e) {
        Fail("Error initializing language selection screen: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error initializing language selection screen.");
    }
}

// Each style receives a raw pointer to the one before, so the order is colour, grid, text. They
// are members because the text elements are given m_textStyle and are used long after this call.
void CLangSelView::MakeStyles() {
    m_color = std::make_unique<CColorStyle>(ColorRef(0, 0, 0));
    m_grid = std::make_unique<CGridStyle>(nullptr, m_color.get(), nullptr, CGridStyle::kPlainBands, 15, 1, 1, 0, 1, 0,
                                          CGridStyle::Edges{}, CGridStyle::Edges{});
    m_textStyle = std::make_unique<CTextStyle>(m_grid.get(), nullptr, 5, 1, 1, 0);
}

void CLangSelView::BuildScreen() {
    CTouchFormView::OnInitialUpdate();
    // Has to come before the ControlRect calls below, since the elements take their rectangles
    // from where the controls stand at that moment.
    CenterControls({IDC_COUNTER, IDC_COUNTER_LABEL});
    CCastwellApp* app = CCastwellApp::Instance();
    // Raises an error when there is no application, so app can be used from here on although it
    // was fetched untested.
    CElectionDoc* doc = Document();
    const int defaultLanguage = doc->GetElectionInfo()->GetDefaultLanguageId();
    app->SetLanguageId(defaultLanguage);
    const CBallotStyle& ballotStyle = doc->GetStyleSheet()->m_ballotStyle;

    // Each language's button, captioned in that language.
    CCastwellTextSet texts(doc->GetDatabase());
    CLanguagesSet languages(doc->GetDatabase());
    texts.m_LanguageIDParam = static_cast<std::int16_t>(defaultLanguage);
    texts.Open();
    languages.Open();
    m_languageButtons.clear();
    for (; !languages.IsEOF() && m_languageButtons.size() < kMaxLanguages; languages.MoveNext()) {
        // The parameter is set before Requery so that the caption comes from this language's row.
        // A language without a row still gets a button, with an empty caption.
        texts.m_LanguageIDParam = languages.m_LanguageID;
        texts.Requery();
        // The size before the push is the index of the new button: the first language takes slot
        // 0, the second slot 1. Slots left over keep languageId -1.
        LanguageSlot& slot = m_slots[m_languageButtons.size()];
        m_languageButtons.push_back(std::make_unique<CButtonElement>(
            RECT::FromQRect(ControlRect(slot.groupBox)), ReadTexts(texts).langButton, "",
            ballotStyle.GetButtonStyle(BallotButton::Previous)));
        slot.languageId = languages.m_LanguageID;
    }
    app->SetLanguageId(defaultLanguage);
    texts.m_LanguageIDParam = static_cast<std::int16_t>(defaultLanguage);
    texts.Requery();
    // Copied out after the query is back on the default language; otherwise the header and Start
    // caption would be in the last language listed.
    const ScreenTexts shown = ReadTexts(texts);

    MakeStyles();
    // The counter label takes the place of its control.
    const QRect labelArea = ControlRect(IDC_COUNTER_LABEL);
    // The rectangle is read first because the control is gone after this. A drawn element replaces
    // it, and SetControlText with this id then does nothing.
    delete Control(IDC_COUNTER_LABEL);
    m_counterLabel = std::make_unique<CTextElement>(RECT::FromQRect(labelArea), shown.counterLabel, m_textStyle.get());

    // Read once on opening; ApplyLanguage writes the same string again and does not fetch a new
    // count.
    m_strCounter = PublicCountText(doc->GetPublicCount());

    m_header = std::make_unique<CTextElement>(RECT::FromQRect(ControlRect(IDC_HEADER)), shown.header, m_textStyle.get());
    if (!m_startButton)
        m_startButton = std::make_unique<CButtonElement>(RECT::FromQRect(ControlRect(IDC_START)), shown.start, "",
                                                         ballotStyle.GetButtonStyle(BallotButton::Start));
    texts.Close();
    languages.Close();
    SetControlText(IDC_COUNTER, m_strCounter);
}

// Takes the language from the application, so the caller must set it there first. Elements not
// built yet are skipped.
void CLangSelView::ApplyLanguage() {
    CCastwellApp* app = CCastwellApp::Instance();
    CElectionDoc* doc = Document();
    CCastwellTextSet texts(doc->GetDatabase());
    texts.m_LanguageIDParam = static_cast<std::int16_t>(app->GetLanguageId());
    texts.Open();
    const ScreenTexts shown = ReadTexts(texts);
    if (m_counterLabel) {
        // Invalidated both before and after SetText, so that the old area is repainted too if the
        // new text changes the rectangle.
        InvalidateRect(m_counterLabel->rect.ToQRect(), true);
        m_counterLabel->SetText(shown.counterLabel);
        InvalidateRect(m_counterLabel->rect.ToQRect(), true);
    }
    if (m_header) {
        InvalidateRect(m_header->rect.ToQRect(), true);
        m_header->SetText(shown.header);
        InvalidateRect(m_header->rect.ToQRect(), true);
    }
    if (m_startButton) {
        m_startButton->SetText(shown.start);
        InvalidateRect(m_startButton->rect.ToQRect(), true);
    }
    texts.Close();
    SetControlText(IDC_COUNTER, m_strCounter);
}

// Elements are drawn one after another, so a failure in one leaves those after it undrawn in this
// pass and goes to Fail.
void CLangSelView::OnDraw(QPainter& painter, const RECT& update) {
    try {
        if (m_startButton)
            m_startButton->Draw(painter, update);
        if (m_counterLabel)
            m_counterLabel->Draw(painter, update);
        if (m_header)
            m_header->Draw(painter, update);
        for (const auto& button : m_languageButtons)
            button->Draw(painter, update);
    } catch (const CException& e) {
        Fail("Error drawing language selection screen: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error drawing language selection screen.");
    }
}

// The press goes to all the buttons, with no search here for the one under the point; the matching
// release decides whether anything happens.
void CLangSelView::OnLButtonDown(QPoint point) {
    try {
        if (m_startButton)
            m_startButton->OnLButtonDown(this, point);
        for (const auto& button : m_languageButtons)
            button->OnLButtonDown(this, point);
    } catch (const CException& e) {
        Fail("Error processing button down message: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error processing butotn down message.");
    }
}

void CLangSelView::OnLButtonUp(QPoint point) {
    try {
        if (m_startButton && m_startButton->OnLButtonUp(this, point))
            GoOn();
        for (std::size_t i = 0; i < m_languageButtons.size(); ++i) {
            if (m_languageButtons[i]->OnLButtonUp(this, point)) {
                // The index leads from the touched button to its language. This must precede
                // ApplyLanguage, which would otherwise reload the texts of the previous language.
                CCastwellApp::Instance()->SetLanguageId(m_slots[i].languageId);
                ApplyLanguage();
            }
        }
    } catch (const CException& e) {
        Fail("Error processing left button press: " + CaughtErrorText(e, 255));
    } catch (...) {
        Fail("Unknown error processing left button press.");
    }
}

void CLangSelView::GoOn() {
    CCastwellApp* app = CCastwellApp::Instance();
    // The party test comes first, so a voter with an audio-ballot card who also has to choose a
    // party is sent to the party screen and not straight to the audio ballot.
    if (app->VoterChoosesParty())
        app->SetViewState(CCastwellApp::kPartyChoice);
    else if (app->IsAudioBallotCard())
        app->RunAudioBallot();
    else
        app->SetViewState(CCastwellApp::kInstructions);
}
