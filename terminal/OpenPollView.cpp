/*
 * Lays out the polls-open screen once and then repaints it from stored text elements.
 * OnInitialUpdate runs Build, which reads three texts for each language, gives each a fixed
 * rectangle and files it in one of three lists. OnDraw paints the first list and then either the
 * waiting or the reading list, depending on whether the application is reading a card. Those two
 * lists start from the same rectangle and overlap on purpose, since one paint shows just one of
 * them.
 */
#include "terminal/OpenPollView.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "ballot/RtfRenderer.h"
#include "ballot/TextElement.h"
#include "election/CastwellTextSet.h"
#include "election/ElectionInfo.h"
#include "election/LanguagesSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "terminal/CastwellApp.h"
#include "terminal/ScreenTextStyles.h"

using Kind = CDialogTemplate::Kind;

namespace {

// Space between the lower list and the hand picture.
constexpr int kHandGap = 10;

}  // namespace

COpenPollView::COpenPollView(QWidget* parent)
    : CFormView(IDD, 273, 290,
                {
                    {IDC_FIRST_LIST, Kind::CenteredText, "", 55, 110, 164, 11},
                    {IDC_HAND, Kind::Text, "", 58, 144, 8, 7},
                    {IDC_WAITING_LIST, Kind::CenteredText, "", 55, 126, 164, 11},
                    {IDC_COUNTER_LABEL, Kind::Text, "Election Total", 7, 2, 49, 10},
                    {IDC_PUBLIC_COUNT, Kind::Text, "", 66, 2, 33, 10},
                    {IDC_ELECTION_NAME, Kind::Text, "", 56, 28, 163, 28},
                    {IDC_VOTE_CENTER, Kind::Text, "", 56, 68, 163, 10},
                    {IDC_ELECTION_CAPTION, Kind::Text, "Election", 56, 17, 115, 8},
                    {IDC_UNIT_CAPTION, Kind::Text, "Unit", 179, 17, 20, 8},
                    {IDC_UNIT, Kind::Text, "", 199, 17, 20, 8},
                    {IDC_VOTE_CENTER_CAPTION, Kind::Text, "Vote Center", 56, 58, 143, 8},
                    {-1, Kind::GroupBox, "", 47, 10, 183, 73},
                }) {
    setParent(parent);
    CreateControls();
    // These controls are placeholders: Build takes the text rectangles from their geometry and
    // OnDraw paints the texts itself, so the controls stay hidden.
    for (int id : {IDC_FIRST_LIST, IDC_WAITING_LIST, IDC_ELECTION_NAME, IDC_VOTE_CENTER})
        Control(id)->hide();
    if (auto* label = qobject_cast<QLabel*>(Control(IDC_COUNTER_LABEL)))
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Control(IDC_HAND)->setEnabled(false);
}

COpenPollView::~COpenPollView() = default;

void COpenPollView::OnInitialUpdate() {
    // A failure in Build leaves its message in m_strError and is reported after the handlers.
    // Elements built before the failure remain, and OnDraw tests the single ones for null, so a
    // half-built screen can still be painted.
    try {
        CFormView::OnInitialUpdate();
        Build();
    } catch (const CException& e) {
        m_strError = "Error initializing open poll screen: " + CaughtErrorText(e);
    } catch (...) {
        m_strError = "Unknown error initializing open poll screen.";
    }
    if (!m_strError.empty())
        ReportScreenFailure(m_strError);
}

void COpenPollView::Build() {
    CCastwellApp* app = CCastwellApp::Instance();
    CElectionDoc* doc = app ? app->GetDocument() : nullptr;
    CElectionInfo* info = doc ? doc->GetElectionInfo() : nullptr;
    if (!info)
        ThrowInternalError();

    // Comes before the placeholders' geometry is read, so the text rectangles follow whatever
    // positions this call gives.
    CenterControls({IDC_COUNTER_LABEL, IDC_PUBLIC_COUNT});
    if (auto* hand = qobject_cast<QLabel*>(Control(IDC_HAND))) {
        hand->setPixmap(QPixmap::fromImage(app->GetHandBitmap()));
        // Setting a pixmap does not resize a label that is in no layout. The height is also needed
        // below to place the storage notice under the hand.
        hand->resize(app->GetHandBitmap().size());
    }

    // The greetings grow upwards from the bottom of their placeholder, the
    // invitations and reading texts downwards from the top of theirs.
    std::unique_ptr<CCastwellTextSet> texts = OpenScreenTexts(doc, info->GetDefaultLanguageId());
    // These rectangles hold the space still free: each text laid out in the loop takes its share,
    // and the next one starts where it ended.
    RECT first = RECT::FromQRect(Control(IDC_FIRST_LIST)->geometry());
    RECT waiting = RECT::FromQRect(Control(IDC_WAITING_LIST)->geometry());
    RECT reading = waiting;
    m_styles = std::make_unique<CScreenTextStyles>(true);

    CLanguagesSet languages(doc->GetDatabase());
    languages.Open();
    for (; !languages.IsEOF(); languages.MoveNext()) {
        // One record set serves all languages: the parameter is changed and the query run again. A
        // language without a row of texts fails the whole screen instead of leaving a gap.
        texts->m_LanguageIDParam = languages.m_LanguageID;
        texts->Requery();
        if (texts->IsEOF())
            ThrowInternalError();
        const std::string text1 = texts->m_OPF_Text1;
        const std::string text2 = texts->m_OPF_Text2;
        const std::string text3 = texts->m_OPF_Text3;

        std::unique_ptr<CTextElement> greeting = m_styles->MakeText(first, text1);
        // The height is known only once the text has been made at the top of the free space, so
        // the element is moved to the bottom afterwards. With a bottom of 200 and a height of 30
        // it ends up at 170 to 200, and the next greeting must end at 170.
        const int height = greeting->rect.Height();
        greeting->SetRect(RECT{first.left, first.bottom - height, first.right, first.bottom});
        first.bottom = greeting->rect.top;
        m_firstList.push_back(std::move(greeting));

        std::unique_ptr<CTextElement> invitation = m_styles->MakeText(waiting, text2);
        // Downward stacking needs no second step: a text from 240 to 270 makes the next one start
        // at 270.
        waiting.top = invitation->rect.bottom;
        m_waitingList.push_back(std::move(invitation));

        std::unique_ptr<CTextElement> readingText = m_styles->MakeText(reading, text3);
        reading.top = readingText->rect.bottom;
        m_readingList.push_back(std::move(readingText));
    }
    languages.Close();
    texts->Close();

    QWidget* hand = Control(IDC_HAND);
    // Taking the lower end of both lists keeps the hand clear of either and lets it stay put when
    // they change places. If the invitations end at 300 and the reading texts at 280, the hand
    // goes to 310.
    hand->move(hand->x(), std::max(waiting.top, reading.top) + kHandGap);

    // The words for the poll worker, across the invitations' width below the hand.
    if (!app->GetStorageNotice().empty()) {
        // Uses the hand's final position, so this has to follow the move above. The notice is made
        // only here; a change in the application's notice does not show until a view is built
        // again.
        const int top = hand->y() + hand->height() + kHandGap;
        m_storageNotice = m_styles->MakeText(RECT{waiting.left, top, waiting.right, height()},
                                             MakeRtfParagraph(app->GetStorageNotice(), 28));
    }

    m_electionName = m_styles->MakeText(RECT::FromQRect(Control(IDC_ELECTION_NAME)->geometry()), info->GetDescription());
    m_voteCenter = m_styles->MakeText(RECT::FromQRect(Control(IDC_VOTE_CENTER)->geometry()),
                                      MakeRtfParagraph(doc->GetElectionHeader().VoteCenterLabel, 28));
    // A name the screen sets in its own size, to whoever records the drawing.
    m_voteCenter->drawnKind = "name";

    m_strUnit = std::to_string(doc->GetElectionHeader().CounterBatchId);
    m_strPublicCount = PublicCountText(doc->GetPublicCount());
    m_strCounterLabel = "Election Total";
    SetControlText(IDC_UNIT, m_strUnit);
    SetControlText(IDC_PUBLIC_COUNT, m_strPublicCount);
    SetControlText(IDC_COUNTER_LABEL, m_strCounterLabel);
}

void COpenPollView::paintEvent(QPaintEvent* event) {
    CFormView::paintEvent(event);
    QPainter painter(this);
    OnDraw(painter);
}

void COpenPollView::OnDraw(QPainter& painter) {
    const RECT client = RECT::FromQRect(rect());
    if (m_electionName)
        m_electionName->Draw(painter, client);
    if (m_voteCenter)
        m_voteCenter->Draw(painter, client);
    for (const auto& text : m_firstList)
        text->Draw(painter, client);
    CCastwellApp* app = CCastwellApp::Instance();
    // Chosen anew at each paint, so a repaint is enough to change the texts when a card goes in or
    // out. Without an application object the invitations are shown.
    const TextList& shown = app && app->IsReadingCard() ? m_readingList : m_waitingList;
    for (const auto& text : shown)
        text->Draw(painter, client);
    if (m_storageNotice)
        m_storageNotice->Draw(painter, client);
}
