/*
 * Runs the administrator's screen: it loads the election from the medium, offers the commands that
 * fit the poll status and carries them out. A click goes through OnCommand to a handler, which
 * usually writes its audit entry first, then changes the document and refreshes or leaves the
 * screen. Status 4 is before counting, 5 is counting and 6 is after End Counting. Handlers run
 * inside one of two wrappers: WithOwnHandler ends the application on a failure, while
 * ShowingFailures reports it and stays. Loading is queued through PostLoadElection, so it starts
 * after the current handler has returned.
 */
#include "terminal/AdminView.h"

#include "platform/FileCalls.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "election/ElectionInfo.h"
#include "election/ui/ElectionDoc.h"
#include "election/ui/MessageDlg.h"
#include "election/util/APPException.h"
#include "election/util/FileUtils.h"
#include "cardlib/client/CardCalls.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "ballot/RtfRenderer.h"
#include "ballot/TextElement.h"
#include "reporting/transfer/TransferElectionDlg.h"
#include "reporting/transfer/UploadResultsDlg.h"
#include "reporting/ui/BallotResultDlg.h"
#include "reporting/ui/ReportingDlg.h"
#include "reporting/ui/ViewAuditDlg.h"
#include "terminal/BallotStorageCheck.h"
#include "terminal/CastwellApp.h"
#include "terminal/ReadinessTesting.h"
#include "terminal/IdleDriver.h"
#include "terminal/ScreenTextStyles.h"

namespace fs = std::filesystem;
using Kind = CDialogTemplate::Kind;

namespace {

// Control positions in the form's own 273 by 248 units. End Counting and Reporting share one
// rectangle, which works because UpdateAdminScreen shows the first at status 5 and the second only
// at 4 or 6. Texts left empty here are filled in later by the view.
std::vector<CDialogTemplate::Item> Form102() {
    return {
        {CAdminView::IDC_SYSTEM_TOTAL_LABEL, Kind::CenteredText, "System Total", 3, 0, 50, 10},
        {CAdminView::IDC_PROTECTED_COUNT, Kind::CenteredText, "", 3, 10, 50, 10},
        {CAdminView::IDC_ELECTION_TOTAL_LABEL, Kind::CenteredText, "Election Total", 65, 0, 50, 10},
        {CAdminView::IDC_PUBLIC_COUNT, Kind::CenteredText, "", 65, 10, 50, 10},
        {CAdminView::IDC_STATUS, Kind::CenteredText, "", 5, 25, 259, 10},
        {CAdminView::IDC_STORAGE, Kind::CenteredText, "", 5, 35, 259, 8},
        {1025, Kind::GroupBox, "Election Information", 3, 43, 266, 83},
        {1017, Kind::Text, "Election Name", 3, 53, 54, 10},
        {CAdminView::IDC_ELECTION_NAME, Kind::Text, "", 62, 53, 201, 27},
        {1033, Kind::Text, "Vote Center", 3, 83, 54, 10},
        {CAdminView::IDC_VOTE_CENTER, Kind::Text, "", 62, 83, 201, 10},
        {1039, Kind::Text, "Vote Center ID", 3, 98, 55, 10},
        {CAdminView::IDC_VOTE_CENTER_ID, Kind::Text, "", 62, 97, 80, 10},
        {1035, Kind::Text, "Unit", 152, 97, 38, 10},
        {CAdminView::IDC_UNIT, Kind::Text, "", 194, 97, 69, 10},
        {1020, Kind::Text, "Election Date", 12, 111, 45, 10},
        {CAdminView::IDC_ELECTION_DATE, Kind::Text, "", 62, 111, 80, 10},
        {1037, Kind::Text, "DLVersion", 145, 111, 45, 10},
        {CAdminView::IDC_DL_VERSION, Kind::Text, "", 194, 111, 69, 10},
        {CAdminView::IDC_TEST_COUNT, Kind::PushButton, "Test Count", 3, 144, 88, 20},
        {CAdminView::IDC_END_COUNTING, Kind::PushButton, "End Counting", 91, 144, 89, 20},
        {CAdminView::IDC_REPORTING, Kind::PushButton, "Reporting", 91, 144, 89, 20},
        {CAdminView::IDC_CLEAR_TOTALS, Kind::PushButton, "Clear Totals", 180, 144, 89, 20},
        {CAdminView::IDC_READINESS_TESTING, Kind::PushButton, "Readiness Testing", 3, 164, 88, 20},
        {CAdminView::IDC_TRANSFER_RESULTS, Kind::PushButton, "Transfer Results", 91, 164, 89, 20},
        {CAdminView::IDC_SET_FOR_ELECTION, Kind::PushButton, "Set For Election", 180, 164, 89, 20},
        {CAdminView::IDC_RESUME_COUNTING, Kind::PushButton, "Resume Counting", 3, 184, 88, 20},
        {CAdminView::IDC_RESET, Kind::PushButton, "Reset to Pre-Election", 91, 184, 89, 20},
        {CAdminView::IDC_DELETE_ELECTION, Kind::PushButton, "Delete Election", 180, 184, 89, 20},
        {CAdminView::IDC_AUDIT, Kind::PushButton, "Audit", 3, 204, 88, 20},
        {CAdminView::IDC_VIEW_BALLOT_RESULT, Kind::PushButton, "View Ballot Result", 90, 204, 90, 20},
        {CAdminView::IDC_AUDIRA, Kind::PushButton, "Audira", 181, 204, 88, 21},
        {CAdminView::IDC_EXIT_ADMIN, Kind::PushButton, "Exit Admin", 3, 225, 88, 20},
        {CAdminView::IDC_SUPERVISOR, Kind::PushButton, "Supervisor Functions", 90, 225, 89, 20},
        {CAdminView::IDC_SHUTDOWN, Kind::PushButton, "Shutdown System", 180, 225, 89, 20},
    };
}

// The constructor connects clicks only for ids in this list, and VisibleCommands reports in its
// order. A new button needs an entry here, a case in OnCommand and a visibility rule in
// UpdateAdminScreen.
constexpr int kCommandIds[] = {
    CAdminView::IDC_TEST_COUNT,       CAdminView::IDC_END_COUNTING,       CAdminView::IDC_REPORTING,
    CAdminView::IDC_CLEAR_TOTALS,     CAdminView::IDC_READINESS_TESTING,  CAdminView::IDC_TRANSFER_RESULTS,
    CAdminView::IDC_SET_FOR_ELECTION, CAdminView::IDC_RESUME_COUNTING,    CAdminView::IDC_RESET,
    CAdminView::IDC_DELETE_ELECTION,  CAdminView::IDC_AUDIT,              CAdminView::IDC_VIEW_BALLOT_RESULT,
    CAdminView::IDC_AUDIRA,           CAdminView::IDC_EXIT_ADMIN,         CAdminView::IDC_SUPERVISOR,
    CAdminView::IDC_SHUTDOWN,
};

// Turns a missing application object into an exception, so callers can use the reference without a
// check and their wrapper reports the failure.
CCastwellApp& App() {
    CCastwellApp* app = CCastwellApp::Instance();
    if (!app)
        ThrowInternalError();
    return *app;
}

// The wait cursor for the life of the object.
struct WaitCursor {
    // Qt stacks override cursors, so nested objects are fine as long as each set is matched by one
    // restore. That is why copying is disabled.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A counter as the screen shows it; counters are unsigned.
std::string Format08(std::uint32_t value) {
    char text[16];
    // Pads to eight digits: 42 becomes "00000042". Larger values aren't cut; the greatest 32-bit
    // value has ten digits and still fits the buffer.
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(value));
    return text;
}

// The real dialogs behind the commands. Those that return a result pass on DoModal's value, and
// the callers take 1 as success.
CAdminView::Dialogs DefaultDialogs() {
    CAdminView::Dialogs dialogs;
    dialogs.transferResults = [](CElectionDoc& document) {
        CUploadResultsDlg dialog(document);
        return dialog.DoModal();
    };
    dialogs.reporting = [](CElectionDoc& document, const std::string& port, bool reverse) {
        CReportingDlg dialog(&document, port, reverse);
        dialog.DoModal();
    };
    dialogs.viewAudit = [](CElectionDoc& document) {
        CViewAuditDlg dialog(&document);
        dialog.DoModal();
    };
    dialogs.viewBallotResult = [](CElectionDoc& document) {
        CBallotResultDlg dialog(&document);
        dialog.DoModal();
    };
    dialogs.readinessTesting = [](CElectionDoc& document, QWidget* parent) {
        CReadinessTesting(&document, parent).Run();
    };
    dialogs.downloadElection = [](CElectionDoc& document) {
        CTransferElectionDlg dialog(document);
        return dialog.DoModal();
    };
    return dialogs;
}

// A path made absolute and free of "." and ".." (and of links as far as it exists).
fs::path Resolved(const std::string& folder) {
    std::error_code error;
    // Links are resolved for the part of the path that exists. If that fails, the path is only
    // tidied as text, so a comparison is still possible.
    fs::path path = fs::weakly_canonical(fs::absolute(fs::path(folder)), error);
    if (error)
        path = fs::absolute(fs::path(folder)).lexically_normal();
    // A trailing separator leaves an empty last component, which would upset the comparison by
    // components. "/a/b/" becomes "/a/b", while a root path stays as it is.
    if (path.has_filename() == false && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path;
}

// True when inner is outer or lies below it.
bool IsAtOrBelow(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    // Compares whole components, not characters: "/media/usb/x" lies below "/media/usb", but
    // "/media/usb2" doesn't. Equal paths count as below. Both arguments should come from Resolved.
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

}  // namespace

// The modeless notice of the touch message dialog, closed when the object goes.
// While it is up no idle turn runs: putting it on the screen lets events
// through, and a turn would poll the card reader in the middle of the work
// the notice announces.
class CAdminView::CNotice {
public:
    // The text is also recorded in the view's list of notices. The dialog is modeless, so the
    // constructor returns and the announced work goes on while the notice is up.
    CNotice(CAdminView& view, const std::string& text) {
        view.m_notices.push_back(text);
        m_dialog = std::make_unique<CMessageDlg>();
        m_dialog->CreateModeless(text);
    }
    ~CNotice() {
        if (m_dialog)
            m_dialog->close();
    }
    CNotice(const CNotice&) = delete;
    CNotice& operator=(const CNotice&) = delete;

private:
    // Declared before the dialog, so it is set up first and released last; the block on idle turns
    // covers the dialog's whole life.
    CModalScope m_noTurns;
    std::unique_ptr<CMessageDlg> m_dialog;
};

// One set of runners shared by all views. The reference is writable, so a dialog can be replaced
// by another function until ResetDialogRunners restores the defaults.
CAdminView::Dialogs& CAdminView::DialogRunners() {
    static Dialogs dialogs = DefaultDialogs();
    return dialogs;
}

void CAdminView::ResetDialogRunners() {
    DialogRunners() = DefaultDialogs();
}

CAdminView::CAdminView(QWidget* parent) : CFormView(IDD, 273, 248, Form102()) {
    setParent(parent);
    // The controls have to exist before the loops below can look them up by id.
    CreateControls();
    // The two placeholders give their rectangles to the display texts.
    for (int id : {IDC_ELECTION_NAME, IDC_VOTE_CENTER})
        if (QWidget* placeholder = Control(id))
            placeholder->hide();
    for (int id : kCommandIds) {
        // The id is captured by value, so each button keeps its own command after the loop has
        // ended.
        if (auto* button = qobject_cast<QPushButton*>(Control(id)))
            QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
}

CAdminView::~CAdminView() = default;

// Throws when the application has no document. Handlers therefore call it inside their wrapper,
// never outside it.
CElectionDoc& CAdminView::Document() const {
    CElectionDoc* document = App().GetDocument();
    if (!document)
        ThrowInternalError();
    return *document;
}

// Holds a modal scope while the question is open. The callers compare the answer with IDOK for
// mode 1 and with IDYES for mode 4; mode 0 is used for plain messages whose answer is ignored.
int CAdminView::Ask(const std::string& text, int mode) {
    CModalScope modal;
    return Document().Ask(text, mode);
}

void CAdminView::Audit(const std::string& text) {
    Document().WriteAudit(text);
}

// For "Poll Opened" with counts 120 and 7 the entry reads "Poll Opened with: Protected Count -
// 120, Public Count - 7".
std::string CAdminView::WithCounts(const std::string& text, std::uint32_t protectedCount, int publicCount) {
    return text + " with: Protected Count - " + std::to_string(protectedCount) + ", Public Count - " +
           std::to_string(publicCount);
}

void CAdminView::AuditWithCounts(const std::string& text) {
    Audit(WithCounts(text, App().GetProtectedCount(), Document().GetPublicCount()));
}

// The text is logged before the error box appears, so the record exists while the box waits. The
// method returns to its caller after asking for the exit, so callers must stop their own work.
void CAdminView::AdminFatal(const std::string& text) {
    m_strError = text;
    CCastwellApp& app = App();
    app.LogAppError(text);
    app.ShowFatalErrorBox();
    app.PostAppExit();
}

// For commands after which the application can't go on. The prefix is joined to the text of a
// CException; other exceptions carry no usable text, so the fixed message is used. Nothing thrown
// by the work itself leaves this method.
template <class Work>
void CAdminView::WithOwnHandler(const char* prefix, const char* unknown, Work work) {
    try {
        work();
    } catch (const CException& e) {
        AdminFatal(prefix + CaughtErrorText(e, 255));
    } catch (...) {
        AdminFatal(unknown);
    }
}

// For commands whose failure leaves the screen usable. The text stays in m_strError even if it
// can't be shown.
template <class Work>
void CAdminView::ShowingFailures(Work work) {
    try {
        work();
    } catch (const CException& e) {
        m_strError = CaughtErrorText(e, 255);
        // Asking can throw as well, for example when there is no document. That second failure is
        // dropped so that it doesn't escape into Qt's event handling.
        try {
            Ask(m_strError, 0);
        } catch (...) {
        }
    } catch (...) {
        m_strError = "Unknown error";
        try {
            Ask(m_strError, 0);
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------
// Building and refreshing the screen

void CAdminView::OnInitialUpdate() {
    // The order matters: the base class sets up the form, the display texts take their rectangles
    // from its controls, and the refresh writes into those texts. The election is loaded last and
    // from the queue, so the screen is already filled when loading begins.
    WithOwnHandler("Error initializing admin view: ", "Unknown error initializing admin view.", [this] {
        WaitCursor wait;
        CFormView::OnInitialUpdate();
        CenterControls({IDC_ELECTION_TOTAL_LABEL, IDC_SYSTEM_TOTAL_LABEL, IDC_PUBLIC_COUNT, IDC_PROTECTED_COUNT});
        MakeDisplayTexts();
        UpdateAdminScreen();
        PostLoadElection();
    });
}

void CAdminView::ShowButton(int id, bool shown) {
    if (QWidget* button = Control(id))
        button->setVisible(shown);
}

// Rebuilds the whole screen from the document and the application; handlers call it after changing
// the status or the supervisor mode. Visibility is the only gate for most commands, since few
// handlers check the status themselves.
bool CAdminView::UpdateAdminScreen() {
    CElectionDoc& doc = Document();
    CCastwellApp& app = App();
    const int s = doc.GetPollStatus();
    const bool sup = m_supervisorMode != 0;
    const bool prn = !app.GetPrinterPort().empty();
    // At status 5 without supervisor mode, End Counting is the only status-dependent button.
    // Supervisor mode adds Reset and, if there is a log, Audit. At status 6 it adds Resume
    // Counting, Reset, Delete Election and View Ballot Result.
    ShowButton(IDC_END_COUNTING, s == 5);
    ShowButton(IDC_TEST_COUNT, s == 4);
    ShowButton(IDC_READINESS_TESTING, s == 4);
    // A report needs a printer, so without a configured port the button stays hidden whatever the
    // status.
    ShowButton(IDC_REPORTING, prn && (s == 4 || s == 6));
    ShowButton(IDC_TRANSFER_RESULTS, s == 4 || s == 6);
    ShowButton(IDC_CLEAR_TOTALS, s == 4);
    ShowButton(IDC_SET_FOR_ELECTION, s == 4);
    ShowButton(IDC_RESUME_COUNTING, sup && s == 6);
    ShowButton(IDC_RESET, sup && s != 4);
    ShowButton(IDC_DELETE_ELECTION, sup && s != 5);
    ShowButton(IDC_AUDIT, sup && doc.GetAuditLog() != nullptr);
    ShowButton(IDC_VIEW_BALLOT_RESULT, sup && s != 5);
    for (int id : {IDC_EXIT_ADMIN, IDC_SHUTDOWN, IDC_SUPERVISOR, IDC_AUDIRA})
        ShowButton(id, true);

    m_strProtectedCount = Format08(app.GetProtectedCount());
    // The blank is what the name area shows when there is no election.
    std::string electionName = " ", voteCenter;
    if (CElectionInfo* info = doc.GetElectionInfo()) {
        m_strStatus = "Official Election in Progress";
        m_strPublicCount = Format08(doc.GetPublicCount());
        electionName = info->GetDescription();
        m_strElectionDate = info->GetElectionDate();
        voteCenter = info->GetVoteCenterLabel();
        m_strVoteCenterId = std::to_string(info->GetVoteCenterId());
        m_strUnit = std::to_string(doc.GetElectionHeader().CounterBatchId);
        m_strDLVersion = std::to_string(doc.GetElectionHeader().DownloadVersion);
    } else {
        m_strStatus = "No Current Election";
        m_strPublicCount.clear();
        m_strElectionDate.clear();
        m_strVoteCenterId = m_strUnit = m_strDLVersion = "0";
    }
    m_strStorage.clear();
    // Storage is checked only with an election open. The warning here is information;
    // BallotsCanBeStored makes the check that stops the polls from opening.
    if (doc.IsElectionOpen()) {
        const CBallotStorageCheck::Finding storage = app.CheckBallotStorage();
        if (!storage.Ok())
            m_strStorage = "Ballots cannot be stored: " + storage.Reason() + ".";
    }
    // The display texts don't exist until MakeDisplayTexts has run, so a refresh before that skips
    // them.
    if (m_electionName)
        m_electionName->SetText(electionName);
    // The vote center's label is wrapped into an RTF paragraph first; the election description is
    // passed on unchanged. An empty label stays empty instead of becoming an empty paragraph.
    if (m_voteCenter)
        m_voteCenter->SetText(voteCenter.empty() ? std::string() : MakeRtfParagraph(voteCenter, 28));
    SetControlText(IDC_STATUS, m_strStatus);
    SetControlText(IDC_STORAGE, m_strStorage);
    SetControlText(IDC_PUBLIC_COUNT, m_strPublicCount);
    SetControlText(IDC_PROTECTED_COUNT, m_strProtectedCount);
    SetControlText(IDC_ELECTION_DATE, m_strElectionDate);
    SetControlText(IDC_VOTE_CENTER_ID, m_strVoteCenterId);
    SetControlText(IDC_UNIT, m_strUnit);
    SetControlText(IDC_DL_VERSION, m_strDLVersion);
    // The two display texts are painted by this view and are not widgets, so new text appears only
    // after a repaint.
    update();
    return true;
}

std::vector<int> CAdminView::VisibleCommands() const {
    std::vector<int> shown;
    for (int id : kCommandIds) {
        QWidget* button = Control(id);
        // isHidden tells whether the button itself was hidden. isVisible would also be false while
        // the view hasn't been shown yet.
        if (button && !button->isHidden())
            shown.push_back(id);
    }
    return shown;
}

std::string CAdminView::ElectionNameText() const {
    return m_electionName ? m_electionName->renderer.GetPlainText() : std::string();
}

std::string CAdminView::VoteCenterText() const {
    return m_voteCenter ? m_voteCenter->renderer.GetPlainText() : std::string();
}

void CAdminView::MakeDisplayTexts() {
    // Black one-pixel bands on all four sides, the text centred and wrapped
    // in the whole rectangle.
    m_styles = std::make_unique<CScreenTextStyles>(false);
    // Uses the geometry of the hidden placeholders, so it has to run once the form is laid out.
    // Both start with a blank until UpdateAdminScreen sets their content.
    m_electionName = m_styles->MakeText(RECT::FromQRect(Control(IDC_ELECTION_NAME)->geometry()), " ", -1);
    m_voteCenter = m_styles->MakeText(RECT::FromQRect(Control(IDC_VOTE_CENTER)->geometry()), " ", -1);
}

void CAdminView::paintEvent(QPaintEvent* event) {
    CFormView::paintEvent(event);
    // The failure is only noted while the painter is active. The inner block ends the painter's
    // life before anything is reported.
    std::string failure;
    {
        QPainter painter(this);
        try {
            OnDraw(painter);
        } catch (const CException& e) {
            failure = "Error drawing admin screen: " + CaughtErrorText(e, 255);
        } catch (...) {
            failure = "Unknown error drawing admin screen.";
        }
    }
    // Reported once the painter is done with this screen: the error screen replaces it.
    if (!failure.empty()) {
        m_strError = failure;
        ReportScreenFailure(failure);
    }
}

void CAdminView::OnDraw(QPainter& painter) {
    // A paint event can arrive before the texts have been made; there is nothing to draw then.
    if (!m_electionName || !m_voteCenter)
        return;
    const RECT client = RECT::FromQRect(rect());
    m_electionName->Draw(painter, client);
    m_voteCenter->Draw(painter, client);
}

// ---------------------------------------------------------------------------
// The card and the polls

bool CAdminView::EjectAdminCard() {
    WaitCursor wait;
    CNotice notice(*this, "Please remove administrator card");
    CCastwellApp& app = App();
    if (CardCalls().EjectCard(app.GetCardReader()) != 0) {
        AdminFatal("Error ejecting the admin card");
        return false;
    }
    if (CardCalls().PLIsCardClear(app.GetCardReader()) != 0) {
        AdminFatal("Error checking card clear status");
        return false;
    }
    return true;
}

// Checked before the polls open, while the administrator card is still in the reader. A positive
// finding also clears an earlier storage notice. A negative one is logged, shown on the screen and
// put to the user, and the caller must then give up.
bool CAdminView::BallotsCanBeStored() {
    CCastwellApp& app = App();
    const CBallotStorageCheck::Finding storage = app.CheckBallotStorage();
    if (storage.Ok()) {
        app.ClearStorageNotice();
        return true;
    }
    m_strError = "The polls cannot be opened: " + storage.Details() + ".";
    app.LogAppError(m_strError);
    UpdateAdminScreen();
    Ask(m_strError, 0);
    return false;
}

// The common way into voting for test counting, resumed counting and an election loaded at status
// 5. It leaves the poll status alone, so callers set it beforehand. The audit entry and the change
// of view come only after the card is out. Failures are handled here and don't reach the caller's
// wrapper.
void CAdminView::OpenPoll() {
    WithOwnHandler("Error opening the castwell: ", "Unknown error opening the castwell.", [this] {
        if (!BallotsCanBeStored())
            return;
        if (!EjectAdminCard())
            return;
        if (!Document().GetElectionInfo())
            ThrowInternalError();
        AuditWithCounts("Poll Opened");
        App().SetViewState(CCastwellApp::kPollsOpen);
    });
}

// ---------------------------------------------------------------------------
// Commands

void CAdminView::OnCommand(int id) {
    switch (id) {
    case IDC_TEST_COUNT: OnTestCount(); break;
    case IDC_END_COUNTING: OnEndCounting(); break;
    case IDC_TRANSFER_RESULTS: OnTransferResults(); break;
    case IDC_READINESS_TESTING: OnReadinessTesting(); break;
    case IDC_REPORTING: OnReporting(); break;
    case IDC_CLEAR_TOTALS: OnClearTotals(); break;
    case IDC_SET_FOR_ELECTION: OnSetForElection(); break;
    case IDC_RESUME_COUNTING: OnResumeCounting(); break;
    case IDC_RESET: OnResetToPreElection(); break;
    case IDC_DELETE_ELECTION: OnDeleteElection(); break;
    case IDC_AUDIT: OnAudit(); break;
    case IDC_VIEW_BALLOT_RESULT: OnViewBallotResult(); break;
    case IDC_SUPERVISOR: OnSupervisorFunctions(); break;
    case IDC_EXIT_ADMIN: OnExitAdmin(); break;
    case IDC_SHUTDOWN: OnShutdownSystem(); break;
    case IDC_AUDIRA: OnAudira(); break;
    default: break;
    }
}

// The status isn't changed, so test ballots are counted at status 4 and Clear Totals is still
// offered afterwards. OpenPoll repeats the storage check, but making it here first keeps the audit
// entry from being written when the polls can't open.
void CAdminView::OnTestCount() {
    WithOwnHandler("Error opening the castwell: ", "Unknown error opening the castwell.", [this] {
        if (!BallotsCanBeStored())
            return;
        WaitCursor wait;
        AuditWithCounts("Test counting started");
        OpenPoll();
    });
}

// Status 6 removes End Counting and brings up Transfer Results, and Reporting if a printer is set.
// Supervisor mode is switched off, so resuming or resetting takes a deliberate step.
void CAdminView::OnEndCounting() {
    WithOwnHandler("Error closing the castwell: ", "Unknown error closing the castwell.", [this] {
        WaitCursor wait;
        AuditWithCounts("Poll Closed");
        Document().SetPollStatus(6);
        m_supervisorMode = 0;
        UpdateAdminScreen();
    });
}

void CAdminView::OnTransferResults() {
    ShowingFailures([this] {
        Audit("Transfer of results has been initiated by the administrator");
        // Starts as a failure. If the dialog throws, neither outcome is written and the log holds
        // only the entry for the start.
        int result = 0;
        {
            // The scope ends before the outcome is written to the audit log, so it covers just the
            // dialog.
            CModalScope modal;
            result = DialogRunners().transferResults(Document());
        }
        Audit(result == 1 ? "Successful transfer of results" : "Failed transfer of results");
    });
}

void CAdminView::OnReadinessTesting() {
    WithOwnHandler("Error during readiness testing of the castwell: ",
                   "Unknown error during readyness testing of the castwell.", [this] {
                       CModalScope modal;
                       DialogRunners().readinessTesting(Document(), this);
                   });
}

void CAdminView::OnReporting() {
    ShowingFailures([this] {
        CModalScope modal;
        DialogRunners().reporting(Document(), App().GetPrinterPort(), App().GetPrintReverse() != 0);
    });
}

// Removes the stored ballots of a test run in both places, then resets the document's totals and
// loads again. The user must confirm, and the results file must be on the medium, before anything
// is logged or removed.
void CAdminView::OnClearTotals() {
    ShowingFailures([this] {
        if (Ask("Do you wish to clear totals?", 1) != IDOK)
            return;
        CElectionDoc& doc = Document();
        const std::string media = doc.GetMediaFolder() + CElectionDoc::kResultsFile;
        if (!doc.IsBrsOnMedia()) {
            Ask("Ballot Result file not found", 1);
            return;
        }
        // The entry goes in before anything is removed, so removed ballots
        // leave a trace.
        AuditWithCounts("Totals cleared");
        for (const std::string& path : {media, doc.GetElectionFolder() + CElectionDoc::kResultsFile}) {
            // A file that doesn't exist counts as removed. Any other error throws, so
            // doc.ClearTotals isn't reached while a results file may still be there.
            if (FileCalls::Remove(path) != 0 && errno != ENOENT)
                throw CAPPException("Error deleting " + path + ": " + std::strerror(errno));
        }
        // Follows the removal of both files; the queued load then decides from what is on the
        // medium how to go on.
        doc.ClearTotals();
        PostLoadElection();
    });
}

// Moves to status 5 without opening the polls. Voting starts from the Audira button, or from
// OnLoadElection when it opens an election at this status.
void CAdminView::OnSetForElection() {
    ShowingFailures([this] {
        WaitCursor wait;
        AuditWithCounts("Set for election");
        Document().SetPollStatus(5);
        m_supervisorMode = 0;
        UpdateAdminScreen();
    });
}

// The storage check comes first, so a medium that takes no ballots leaves the status at 6. Status
// 5 has to be set before OpenPoll, which opens the polls without touching it.
void CAdminView::OnResumeCounting() {
    WithOwnHandler("Error opening the castwell: ", "Unknown error opening the castwell.", [this] {
        if (!BallotsCanBeStored())
            return;
        WaitCursor wait;
        AuditWithCounts("Election resumed counting");
        Document().SetPollStatus(5);
        m_supervisorMode = 0;
        OpenPoll();
    });
}

// Puts the status back to 4 and nothing else: no files are removed here. That brings back Test
// Count and Clear Totals.
void CAdminView::OnResetToPreElection() {
    ShowingFailures([this] {
        if (!Document().IsElectionOpen()) {
            Ask("No Current Election", 0);
            return;
        }
        WaitCursor wait;
        AuditWithCounts("Election reset");
        Document().SetPollStatus(4);
        m_supervisorMode = 0;
        UpdateAdminScreen();
    });
}

// Deletes the tree under the medium's root, unless one of the protected folders is that root or
// lies inside it. With root "/data", a protected "/data/app" stops the deletion; with root
// "/data/media" it doesn't. All folders are checked before the first file goes.
void CAdminView::ClearMedium(const std::string& mediaRoot, const std::vector<std::string>& protectedFolders) {
    if (mediaRoot.empty())
        ThrowInternalError();
    const fs::path media = Resolved(mediaRoot);
    for (const std::string& folder : protectedFolders) {
        // Empty entries are skipped because they name no folder. Both sides go through Resolved,
        // so a link or ".." can't hide that one folder contains the other.
        if (!folder.empty() && IsAtOrBelow(Resolved(folder), media))
            ThrowInternalError();
    }
    DeleteDirectoryTree(mediaRoot);
}

void CAdminView::ClearTheMedium() {
    CCastwellApp& app = App();
    // The settings (the protected counter among them) and the error log live
    // outside the election folders but must survive a medium root set too high.
    const std::string workingFolder =
        fs::absolute(fs::path(app.WorkingFile(CCastwellApp::kErrorLogName))).parent_path().string();
    ClearMedium(Document().GetMediaFolder(),
                {app.GetMainFolder(), app.GetElectionFolder(), app.GetSystemFolder(), Document().GetElectionFolder(),
                 Document().GetSystemFolder(), RegistryRootFolder(), workingFolder});
}

// The election is closed before its medium is erased. The loop serves several media in turn and
// asks again before erasing each one that isn't empty. Declining, or a missing medium, ends it
// with the supervisor mode unchanged and no new load.
void CAdminView::OnDeleteElection() {
    ShowingFailures([this] {
        CElectionDoc& doc = Document();
        const std::string media = doc.GetMediaFolder();
        doc.CloseElection();
        bool stopped = false;
        for (;;) {
            // The tests run from left to right: without a medium its content isn't examined, and
            // an empty one is cleared without a question.
            if (!doc.CheckMediaDrive() ||
                (!IsPathEmpty(media) && Ask("All election data will be lost on " + media + ".\nContinue?", 1) != IDOK)) {
                stopped = true;
                break;
            }
            ClearTheMedium();
            if (Ask("Delete another election?\nIf yes, please remove the diskette and insert a blank one.", 4) != IDYES)
                break;
        }
        if (stopped) {
            UpdateAdminScreen();
            return;
        }
        m_supervisorMode = 0;
        UpdateAdminScreen();
        // The load that follows finds no election file on a cleared medium and so leads to
        // DownloadElection.
        PostLoadElection();
    });
}

void CAdminView::OnAudit() {
    ShowingFailures([this] {
        CModalScope modal;
        DialogRunners().viewAudit(Document());
    });
}

void CAdminView::OnViewBallotResult() {
    ShowingFailures([this] {
        if (!Document().IsElectionOpen()) {
            Ask("No Current Election", 0);
            return;
        }
        CModalScope modal;
        DialogRunners().viewBallotResult(Document());
    });
}

void CAdminView::OnSupervisorFunctions() {
    ShowingFailures([this] {
        // Only the flag is switched; the refresh turns it into more or fewer buttons. Several
        // handlers set it back to 0 when they finish.
        m_supervisorMode = m_supervisorMode ? 0 : 1;
        UpdateAdminScreen();
    });
}

void CAdminView::OnExitAdmin() {
    WithOwnHandler("Error exiting the admin screen: ", "Unknown error exiting the admin screen.", [this] {
        WaitCursor wait;
        // Written while the election is still open, ahead of CloseElection. The same order is used
        // for the shutdown.
        Audit("Election closed");
        Document().CloseElection();
        App().SetViewState(CCastwellApp::kClosed);
        EjectAdminCard();
    });
}

void CAdminView::OnShutdownSystem() {
    WithOwnHandler("Error in shutdown of the castwell: ", "Unknown error in shutdown of the castwell.", [this] {
        if (Ask("Do you wish to shutdown the castwell?", 1) != IDOK)
            return;
        WaitCursor wait;
        Audit("Election closed");
        Document().CloseElection();
        // A failed eject has already led to the application's exit through AdminFatal, so it isn't
        // requested again.
        if (!EjectAdminCard())
            return;
        App().PostAppExit();
    });
}

// Opens the polls without changing the status and without the "Poll Opened" entry that OpenPoll
// writes.
void CAdminView::OnAudira() {
    WithOwnHandler("Error opening the castwell: ", "Unknown error opening the castwell.", [this] {
        // Only an open election that is before or in counting takes voters:
        // after End Counting, or with nothing open, the card stays.
        const int status = Document().GetPollStatus();
        if (!Document().IsElectionOpen() || (status != 4 && status != 5)) {
            Ask("The polls are not open.", 1);
            return;
        }
        // The storage check stands first, so the card isn't ejected if the polls can't open.
        if (BallotsCanBeStored() && EjectAdminCard())
            App().SetViewState(CCastwellApp::kPollsOpen);
    });
}

// ---------------------------------------------------------------------------
// Loading the election (command 109)

void CAdminView::PostLoadElection() {
    // Runs when control is back in the event loop, after the calling handler and its wait cursor
    // are done. Qt drops the queued call if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] { OnLoadElection(); }, Qt::QueuedConnection);
}

// Does nothing but refresh the screen when an election is already open or no medium is present.
// The inner handlers treat failures of the load itself, which the user can answer; the outer ones
// catch whatever fails beyond that, LoadFailed included, and end the application.
void CAdminView::OnLoadElection() {
    try {
        CElectionDoc& doc = Document();
        if (!doc.IsElectionOpen() && doc.CheckMediaDrive()) {
            WaitCursor wait;
            try {
                const bool download = doc.IsDldOnMedia();
                const bool results = doc.IsBrsOnMedia();
                // Three cases: without a download file the election must be fetched first; with
                // one but no results file it is opened as new; with both it is continued. A
                // results file alone also leads to the download.
                if (!download) {
                    DownloadElection();
                } else if (!results) {
                    CNotice notice(*this, "Creating election database");
                    doc.OpenNewElection();
                } else {
                    CNotice notice(*this, "Loading election");
                    doc.OpenExistingElection();
                }
                // Checked again because the download path returns without opening an election; it
                // queues another load instead.
                if (doc.IsElectionOpen()) {
                    if (CElectionInfo* info = doc.GetElectionInfo())
                        App().SetLanguageId(info->GetDefaultLanguageId());
                    // An election that was being counted goes straight back to voting, without a
                    // command from the administrator. Other statuses stay on this screen.
                    if (doc.GetPollStatus() == 5) {
                        OpenPoll();
                        return;
                    }
                }
            } catch (const CException& e) {
                LoadFailed(CaughtErrorText(e, 255));
                return;
            } catch (...) {
                LoadFailed("Unknown error");
                return;
            }
        }
        UpdateAdminScreen();
    } catch (const CException& e) {
        AdminFatal("Error opening the election: " + CaughtErrorText(e, 255));
    } catch (...) {
        AdminFatal("Unknown error opening the election.");
    }
}

// Lets the user choose between the closed screen (OK) and ending the application (any other
// answer). The answer is taken first and acted on last, after the election is closed and the card
// is out.
void CAdminView::LoadFailed(const std::string& message) {
    // A medium or disk that takes no ballot is often why the election could
    // not be opened: the official hears it first.
    const CBallotStorageCheck::Finding storage = App().CheckBallotStorage();
    if (!storage.Ok())
        Ask("Ballots cannot be stored: " + storage.Details() + ".", 0);
    m_strError = "Error opening the election:\n" + message + "\n\nPress OK to exit or CANCEL to shutdown.";
    const int answer = Ask(m_strError, 1);
    CCastwellApp& app = App();
    try {
        Document().CloseElection();
    } catch (const CException&) {
        app.PostAppExit();
    }
    if (!EjectAdminCard())
        return;
    if (answer == IDOK)
        app.SetViewState(CCastwellApp::kClosed);
    else
        app.PostAppExit();
}

// Prepares one medium per turn: confirm, clear, download. If the medium is missing, the user
// declines or the download gives anything but 1, it returns without queueing a load, so the user
// isn't asked again at once.
void CAdminView::DownloadElection() {
    CElectionDoc& doc = Document();
    while (doc.CheckMediaDrive()) {
        const std::string media = doc.GetMediaFolder();
        if (!IsPathEmpty(media) && Ask("All election data will be lost on " + media + ".\nContinue?", 1) != IDOK)
            return;
        // The medium is cleared even if it looked empty; ClearMedium's check of the protected
        // folders applies here too.
        ClearTheMedium();
        int result = 0;
        {
            CModalScope modal;
            result = DialogRunners().downloadElection(doc);
        }
        if (result != 1)
            return;
        if (Ask("Download another?\nIf yes, please remove the diskette and insert a blank one.", 4) != IDYES) {
            // The election just written is opened by a fresh OnLoadElection, which now looks at
            // the medium again.
            PostLoadElection();
            return;
        }
    }
}
