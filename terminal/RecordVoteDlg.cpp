/*
 * Shows the voter's closing choice and carries it out: the dialog's placeholder controls give the
 * rectangles, OnInitDialog builds drawn buttons and a message over them, and touches come back
 * through OnLButtonDown and OnLButtonUp. A released button runs RecordBallot or CancelBallot, or
 * just returns to the ballot, and Finish then ends the modal loop that DoModal started. Failures
 * do not travel as exceptions or result codes alone: ReportFailure sets m_fatal, which stops
 * drawing and turns whatever result was on its way into IDABORT. Recording reads the marks from
 * the same ballot that IsBallotBlank used to choose the captions.
 */
#include "terminal/RecordVoteDlg.h"

#include <QPainter>

#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/TextElement.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/StyleSheet.h"
#include "ballot/style/TextStyle.h"
#include "cardlib/client/CardCalls.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"

namespace {

using Item = CDialogTemplate::Item;
using Kind = CDialogTemplate::Kind;

// Poll status of an election that is counting, and of one before the polls
// open (test counting).
constexpr int kPreElection = 4;
// RecordBallot accepts both statuses, but the voter's card is disabled or cancelled in this one
// alone.
constexpr int kCounting = 5;

// Layout of the dialog, built once and shared by later instances. The items carry no text because
// they serve as position holders: the constructor hides them and AreaOf reads their rectangles for
// the drawn elements.
const CDialogTemplate& Template136() {
    static const CDialogTemplate dialog(233, 201, "Arial", 14,
                                        {
                                            Item{CRecordVoteDlg::IDC_MESSAGE, Kind::Text, "", 10, 10, 213, 95},
                                            Item{CRecordVoteDlg::IDC_RECORD, Kind::GroupBox, "", 40, 112, 153, 22},
                                            Item{CRecordVoteDlg::IDC_REVIEW, Kind::GroupBox, "", 40, 142, 153, 22},
                                            Item{CRecordVoteDlg::IDC_CANCEL_BALLOT, Kind::GroupBox, "", 40, 172, 153, 22},
                                        },
                                        false);
    return dialog;
}

// The running terminal application, or the internal error when there is none. Callers run inside a
// try block, so a missing application ends in ReportFailure.
CCastwellApp& App() {
    CCastwellApp* app = CCastwellApp::Instance();
    if (!app)
        ThrowInternalError();
    return *app;
}

// The screen texts of the voter's language; no row is the internal error.
void OpenTexts(CCastwellTextSet& texts, int languageId) {
    // The parameter selects the row, so it must be set before Open.
    texts.m_LanguageIDParam = static_cast<std::int16_t>(languageId);
    texts.Open();
    if (texts.IsEOF())
        ThrowInternalError();
}

// The record button's caption: on a ballot without a mark the election's
// caption for casting it blank, unless it has none.
const std::string& RecordCaption(const CCastwellTextSet& texts, bool blank) {
    // Example: a ballot without marks and a filled no-votes caption gives that caption; with an
    // empty no-votes caption, or with one mark, the ordinary record caption is used.
    if (blank && !texts.m_RVD_NoVotesRecordButtonText.empty())
        return texts.m_RVD_NoVotesRecordButtonText;
    return texts.m_RVD_RecordButtonText;
}

// A null document and a document without an open database are treated alike, so callers get a
// usable pointer or an exception.
CDaoDatabase* DatabaseOf(CElectionDoc* document) {
    CDaoDatabase* database = document ? document->GetDatabase() : nullptr;
    if (!database)
        ThrowInternalError();
    return database;
}

}  // namespace

CRecordVoteDlg::CRecordVoteDlg(CElectionDoc* document, QWidget* parent, CBallot* ballot)
    : CTouchSurface(parent), m_document(document), m_ballot(ballot) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Template136().Build(this);
    // Hidden but not deleted: their geometry is still needed when CoverFrame shifts them and
    // AreaOf reads them.
    for (int id : {IDC_MESSAGE, IDC_RECORD, IDC_REVIEW, IDC_CANCEL_BALLOT})
        GetDlgItem(this, id)->hide();
}

CRecordVoteDlg::~CRecordVoteDlg() = default;

// The ballot given to the constructor wins over the document's current one. It is looked up again
// at each call, so without a given ballot the document must keep the same one current while the
// dialog runs.
CBallot* CRecordVoteDlg::Ballot() const {
    CBallot* ballot = m_ballot ? m_ballot : (m_document ? m_document->GetBallot() : nullptr);
    if (!ballot)
        ThrowInternalError();
    return ballot;
}

// OnInitDialog catches its own exceptions, so m_fatal is the way to learn that it failed; the
// dialog is then not shown at all. The flag is read again after exec because drawing, a touch or
// the protected counter can fail while the dialog is up.
int CRecordVoteDlg::DoModal() {
    OnInitDialog();
    if (m_fatal)
        return IDABORT;
    CModalScope modal;
    const int result = exec();
    if (m_fatal)
        return IDABORT;
    // Finish passes IDOK, IDCANCEL or IDABORT through exec unchanged; Qt's own rejection code is
    // given to the caller as a return to the ballot.
    return result == QDialog::Rejected ? IDCANCEL : result;
}

void CRecordVoteDlg::reject() {
    // Escape is no way out of the end of the ballot: the voter returns to
    // it through the return button only.
}

// ---------------------------------------------------------------------------
// Opening

void CRecordVoteDlg::CoverFrame() {
    // The parent's top-level window is covered, not just the parent widget. With neither a parent
    // nor a main frame the dialog keeps its template size and place.
    QWidget* cover = parentWidget() ? parentWidget()->window() : nullptr;
    if (!cover && CCastwellApp::Instance())
        cover = CCastwellApp::Instance()->GetMainFrame();
    if (!cover)
        return;
    // The shift must be worked out before setFixedSize, while width() and height() are still those
    // of the template. Example: a 400 by 300 dialog over a 1024 by 768 window moves its controls
    // by (312, 234), which keeps the group centred.
    const QRect area = cover->geometry();
    const QPoint shift((area.width() - width()) / 2, (area.height() - height()) / 2);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + shift);
    setFixedSize(area.size());
    move(area.topLeft());
}

QRect CRecordVoteDlg::AreaOf(int id) const {
    // The lookup takes a non-const widget, hence the cast; only the geometry is read. The
    // rectangle is the final one only after CoverFrame has moved the controls.
    return GetDlgItem(const_cast<CRecordVoteDlg*>(this), id)->geometry();
}

// The three are made in dependency order, since the grid takes a pointer to the colour and the
// text style a pointer to the grid. They are members because the message element is drawn with
// them long after this method returns.
void CRecordVoteDlg::MakeMessageStyles() {
    m_color = std::make_unique<CColorStyle>(ColorRef(0, 0, 0));
    m_grid = std::make_unique<CGridStyle>(nullptr, m_color.get(), nullptr, CGridStyle::kPlainBands, 15, 1, 1, 0, 1, 0,
                                          CGridStyle::Edges{}, CGridStyle::Edges{});
    m_textStyle = std::make_unique<CTextStyle>(m_grid.get(), nullptr, 5, 0, 1, 0);
}

void CRecordVoteDlg::OnInitDialog() {
    try {
        // A second call is an internal error and ends on the fatal path instead of rebuilding a
        // dialog that may be in use.
        if (m_initialised)
            ThrowInternalError();
        m_initialised = true;
        // Comes before any AreaOf call, or the elements would be built at the unshifted template
        // positions.
        CoverFrame();
        CStyleSheet* sheet = m_document ? m_document->GetStyleSheet() : nullptr;
        if (!sheet)
            ThrowInternalError();
        CCastwellTextSet texts(DatabaseOf(m_document));
        OpenTexts(texts, App().GetLanguageId());

        const CBallotStyle& style = sheet->m_ballotStyle;
        // One button from its placeholder's rectangle, its caption, and the icon and style that
        // the election's style sheet gives for the chosen face.
        auto make = [&](int id, const std::string& caption, BallotButton face) {
            return std::make_unique<CButtonElement>(RECT::FromQRect(AreaOf(id)), caption, style.GetButtonText(face).icon,
                                                    style.GetButtonStyle(face));
        };
        // The message on a blank ballot names the blank ballot's caption.
        const bool blank = IsBallotBlank();
        if (!m_recordButton)
            m_recordButton = make(IDC_RECORD, RecordCaption(texts, blank), BallotButton::Done);
        if (!m_reviewButton)
            m_reviewButton = make(IDC_REVIEW, texts.m_RVD_ReviewButtonText, BallotButton::Previous);
        if (!m_cancelButton)
            m_cancelButton = make(IDC_CANCEL_BALLOT, texts.m_RVD_CancelButtonText, BallotButton::Next);
        m_recordButton->SetState(this, 0);
        m_reviewButton->SetState(this, 0);
        // The cancel button starts out of reach of the voter; a touch in the corner brings it up
        // through ToggleCancelButton.
        m_cancelButton->Enable(this, false);

        MakeMessageStyles();
        m_message = blank ? texts.m_RVD_NoVotesInstructions : texts.m_RVD_Instructions;
        m_messageText = std::make_unique<CTextElement>(RECT::FromQRect(AreaOf(IDC_MESSAGE)), m_message,
                                                       m_textStyle.get(), nullptr, -1, -1, -1, 0, false);
        texts.Close();
    } catch (const CException& e) {
        ReportFailure("Error initializing record vote dialog: " + CaughtErrorText(e), true);
    } catch (...) {
        ReportFailure("Unknown error initializing record vote dialog.", true);
    }
}

// ---------------------------------------------------------------------------
// Drawing and touches

void CRecordVoteDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // After a failure the elements may be missing or half built, and drawing them again could
    // report a new failure at each repaint.
    if (m_fatal)
        return;
    // Exceptions are caught here because they must not pass through Qt's event loop, which called
    // this handler.
    try {
        QPainter painter(this);
        const RECT all = RECT::FromQRect(rect());
        if (m_recordButton)
            m_recordButton->Draw(painter, all);
        if (m_reviewButton)
            m_reviewButton->Draw(painter, all);
        // State 2 is the one ToggleCancelButton uses for hidden, so the button is left out of the
        // picture rather than drawn as disabled.
        if (m_cancelButton && m_cancelButton->GetState() != 2)
            m_cancelButton->Draw(painter, all);
        if (m_messageText)
            m_messageText->Draw(painter, all);
    } catch (const CException& e) {
        ReportFailure("Error drawing record vote dialog: " + CaughtErrorText(e), true);
        Finish(IDABORT);
    } catch (...) {
        ReportFailure("Unknown error drawing record vote dialog.", true);
        Finish(IDABORT);
    }
}

void CRecordVoteDlg::OnLButtonDown(QPoint point) {
    try {
        // Each existing button is offered the press and tests the point itself; the action waits
        // for the release.
        for (CButtonElement* button : {m_recordButton.get(), m_reviewButton.get(), m_cancelButton.get()}) {
            if (button)
                button->OnLButtonDown(this, point);
        }
    } catch (const CException& e) {
        ReportFailure("Error processing button down message: " + CaughtErrorText(e), true);
        Finish(IDABORT);
    } catch (...) {
        ReportFailure("Unknown error processing button down message.", true);
        Finish(IDABORT);
    }
}

void CRecordVoteDlg::OnLButtonUp(QPoint point) {
    try {
        // The buttons are asked in turn, and the first that accepts the release ends the search.
        // Recording and cancelling run to their end inside this handler, before Finish closes the
        // dialog.
        if (m_recordButton && m_recordButton->OnLButtonUp(this, point)) {
            Finish(RecordBallot() ? IDOK : IDABORT);
        } else if (m_reviewButton && m_reviewButton->OnLButtonUp(this, point)) {
            Finish(IDCANCEL);
        } else if (m_cancelButton && m_cancelButton->OnLButtonUp(this, point)) {
            Finish(CancelBallot() ? IDOK : IDABORT);
        } else if (point.x() >= 0 && point.y() >= 0 && point.x() < kCornerSize && point.y() < kCornerSize) {
            // Reached when no button took the release. With a corner of 40, a release at (39, 39)
            // toggles the cancel button and one at (40, 0) does nothing.
            ToggleCancelButton();
        }
    } catch (const CException& e) {
        ReportFailure("Error processing button up message: " + CaughtErrorText(e), true);
        Finish(IDABORT);
    } catch (...) {
        ReportFailure("Unknown error processing button up message.", true);
        Finish(IDABORT);
    }
}


void CRecordVoteDlg::ToggleCancelButton() {
    if (!m_cancelButton)
        ThrowInternalError();
    // State 2 becomes 0 and any other state becomes 2, so repeated corner touches alternate
    // between shown and hidden.
    m_cancelButton->SetState(this, m_cancelButton->GetState() == 2 ? 0 : 2);
}

// An earlier failure overrides the result passed in, so no path can close the dialog with IDOK
// once the terminal has been sent to its error screen.
void CRecordVoteDlg::Finish(int result) {
    done(m_fatal ? IDABORT : result);
}

void CRecordVoteDlg::InvalidateRect(const QRect& rect, bool /*erase*/) {
    update(rect);
}

QRect CRecordVoteDlg::GetClientRect() const {
    return rect();
}

// Repaints at once instead of scheduling an update: the card and file work that follows blocks the
// event loop, and a scheduled paint would come only after it.
void CRecordVoteDlg::ShowMessage(const std::string& text) {
    m_message = text;
    if (m_messageText) {
        m_messageText->SetText(text);
        repaint(m_messageText->rect.ToQRect());
    }
}

// The flag is set first, so it holds even if the audit log throws. The dialog is not closed here;
// the touch and paint handlers do that through Finish.
void CRecordVoteDlg::ReportFailure(const std::string& text, bool audit) {
    m_fatal = true;
    m_strError = text;
    try {
        if (audit && m_document)
            m_document->WriteAudit(text);
    } catch (...) {
        // The audit log's own failure must not hide the one being reported.
    }
    if (CCastwellApp* app = CCastwellApp::Instance())
        app->ReportFatalError(text);
}

// ---------------------------------------------------------------------------
// The ballot's marks

bool CRecordVoteDlg::IsBallotBlank() const {
    // Stops at the first consideration in state 1. A ballot without groups or issues counts as
    // blank.
    CBallot* ballot = Ballot();
    for (int g = 0; g < ballot->GetGroupCount(); ++g) {
        CIssueGroup* group = ballot->GetGroup(g);
        for (int i = 0; i < group->GetIssueCount(); ++i) {
            CIssue* issue = group->GetIssue(i);
            for (int c = 0; c < issue->GetConsiderationCount(); ++c) {
                CConsideration* consideration = issue->GetConsideration(c);
                if (!consideration)
                    ThrowInternalError();
                if (consideration->GetState() == 1)
                    return false;
            }
        }
    }
    return true;
}

void CRecordVoteDlg::InitRecord(CBallotRecord& record, int ballotId, const CCardInfo& card, bool challenged) {
    // An ordinary ballot gets flags 0 and an empty registration text. A challenged one is marked
    // both challenged and not counted, and carries the card's registration text.
    record.Init(ballotId, card.Level1, card.Level2, card.Level3, 0,
                challenged ? CBallotRecord::kNotCounted | CBallotRecord::kChallenged : 0, card.IDNumber,
                challenged ? card.RegText : std::string());
}

// Each issue must list its regular considerations first, in rising position, and then its
// write-ins, numbered on from the modulus. Example: modulus 5, choices at positions 0 and 2, the
// second marked, gives the bits 0 0 1 0 0, and a first write-in must stand at position 5.
void CRecordVoteDlg::AddVotes(CBallot& ballot, CBallotRecord& record) {
    std::int32_t issueIndex = 0;
    for (int g = 0; g < ballot.GetGroupCount(); ++g) {
        CIssueGroup* group = ballot.GetGroup(g);
        for (int i = 0; i < group->GetIssueCount(); ++i) {
            CIssue* issue = group->GetIssue(i);
            // Done before the walk goes on, so that copies later in the group already have their
            // marks when their own bits are read.
            if (issue->GetRuleKind() == CIssue::kMirrorSource)
                group->MirrorSelections(nullptr, -1, i);

            // Regular positions: one bit each, in position order. A position
            // out of order or past the modulus would shift every later bit.
            const std::int64_t modulus = issue->rotationModulus;
            std::int64_t position = 0;
            int c = 0;
            const int count = issue->GetConsiderationCount();
            for (; c < count && !issue->GetConsideration(c)->IsWriteIn(); ++c) {
                const CConsideration& consideration = *issue->GetConsideration(c);
                if (consideration.position < position || consideration.position >= modulus)
                    ThrowInternalError();
                // Fills the gap left by choices that are not on this ballot, which keeps a
                // choice's bit at the same place whatever else is missing.
                for (; position < consideration.position; ++position)
                    record.AppendVoteBit(false);
                record.AppendVoteBit(consideration.GetState() == 1);
                ++position;
            }
            // Pads the tail, so an issue contributes exactly modulus bits even when its last
            // positions are absent.
            for (; position < modulus; ++position)
                record.AppendVoteBit(false);

            // Write-ins: no bit; one entry per line of a selected one.
            for (; c < count; ++c, ++position) {
                const CConsideration& writeIn = *issue->GetConsideration(c);
                // Also catches a regular consideration after a write-in. The limit of 255 keeps
                // the position within the single byte stored with the entry.
                if (!writeIn.IsWriteIn() || writeIn.position != position || position > 255)
                    ThrowInternalError();
                if (writeIn.GetState() != 1)
                    continue;
                // At most 256 lines, so the line index stays within 0 to 255 and fits its byte.
                if (writeIn.GetLineCount() < 1 || writeIn.GetLineCount() > 256)
                    ThrowInternalError();
                for (int line = 0; line < writeIn.GetLineCount(); ++line) {
                    const std::string name = writeIn.GetWriteInValue(line);
                    if (name.empty())
                        ThrowInternalError();
                    record.AddWriteIn(name, issueIndex, static_cast<std::uint8_t>(position),
                                      static_cast<std::uint8_t>(line));
                }
            }
            // Counts on across groups and includes issues without write-ins. Example: after a
            // group of two issues, the next group's first issue has index 2.
            ++issueIndex;
        }
    }
}

// ---------------------------------------------------------------------------
// Recording and cancelling

bool CRecordVoteDlg::RecordBallot() {
    // The steps run from harmless to irreversible: message, poll status, the whole record in
    // memory, the card, then the file. A ballot that AddVotes rejects therefore leaves the card
    // untouched and nothing stored, and a card that cannot be disabled also means that nothing is
    // stored.
    try {
        CCastwellApp& app = App();
        {
            CCastwellTextSet texts(DatabaseOf(m_document));
            OpenTexts(texts, app.GetLanguageId());
            ShowMessage(texts.m_RVD_RecordingText);
            texts.Close();
        }
        // A ballot is stored only while test counting or counting: after End
        // Counting (or before the election is set) nothing is stored.
        const int status = m_document->GetPollStatus();
        if (status != kPreElection && status != kCounting) {
            ReportFailure("The polls are not open.", true);
            return false;
        }
        CBallotResultsFile* results = m_document->GetResultsFile();
        if (!results)
            ThrowInternalError();

        CBallotRecord record;
        InitRecord(record, app.GetBallotId(), *app.GetCardInfo(), app.IsChallengeCard() != 0);
        AddVotes(*Ballot(), record);

        // In pre-election the first test fails and the card call is not made. A nonzero return
        // from it is a failure.
        if (status == kCounting && CardCalls().DisableCard(app.GetCardReader(), CardAccessCode()) != 0) {
            ReportFailure("Error disabling passlet. ", false);
            return false;
        }
        results->AppendBallot(record);
        // The counter reports its own failure (error screen); the ballot is
        // stored and recording goes on, but the exit screen must not follow.
        app.IncrementProtectedCounter();
        // The counter's failure shows only in the view state, so it is read back here.
        if (app.GetViewState() == CCastwellApp::kError)
            m_fatal = true;
        app.SetBallotCancelled(false);
        // False does not prove that the ballot is missing: after a counter failure it has been
        // stored, and recording it again would count it twice.
        return !m_fatal;
    } catch (const CException& e) {
        ReportFailure("Error recording ballot: " + CaughtErrorText(e), true);
    } catch (...) {
        ReportFailure("Unknown error recording ballot.", true);
    }
    return false;
}

bool CRecordVoteDlg::CancelBallot() {
    try {
        CCastwellApp& app = App();
        {
            CCastwellTextSet texts(DatabaseOf(m_document));
            OpenTexts(texts, app.GetLanguageId());
            ShowMessage(texts.m_RVD_CancelingText);
            texts.Close();
        }
        // Unlike recording, cancelling is accepted in any poll status; outside counting the card
        // is simply left alone. The flag and the audit entry come after the card, so a failed card
        // call leaves neither.
        if (m_document->GetPollStatus() == kCounting &&
            CardCalls().CancelCard(app.GetCardReader(), CardAccessCode()) != 0) {
            ReportFailure("Error canceling passlet. ", true);
            return false;
        }
        app.SetBallotCancelled(true);
        m_document->WriteAudit(app.IsChallengeCard() ? "A challenge ballot has been cancelled"
                                                     : "A ballot has been canceled");
        return true;
    } catch (const CException& e) {
        ReportFailure("Error cancelling ballot: " + CaughtErrorText(e), true);
    } catch (...) {
        ReportFailure("Unknown error cancelling ballot.", true);
    }
    return false;
}
