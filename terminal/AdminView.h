#pragma once
// The administrator screen (view state 2, form 102): the system and election
// totals, the open election's identity, and the commands its poll status
// allows (a second set in supervisor mode). Entering the screen loads the
// election from the medium (command 109, a queued call): a medium without a
// download file is first filled by downloads from the host, a new election
// is created, an existing one opened, and one that is counting opens the
// polls at once.
//
// Commands and their audit entries ("... with counts" ends in " with:
// Protected Count - %d, Public Count - %d"):
//   Test Count          "Test counting started" with counts; polls open, status stays 4
//   End Counting        "Poll Closed" with counts; status 6
//   Set For Election    "Set for election" with counts; status 5 (the polls open at the next load)
//   Resume Counting     "Election resumed counting" with counts; status 5; polls open
//   Reset to Pre-Election "Election reset" with counts; status 4
//   Clear Totals        "Totals cleared" with counts, before both results files go
//   Transfer Results    "Transfer of results has been initiated by the administrator",
//                       then "Successful transfer of results" or "Failed transfer of results"
//   Exit Admin, Shutdown System  "Election closed"
//   opening the polls   "Poll Opened" with counts
//
// Failures: the commands with their own texts (opening and closing the polls,
// End Counting, Readiness Testing, Exit Admin, Shutdown System, Audira,
// building the screen) take the administrator fatal path: the text is
// logged, the fatal-error box shown and the shutdown path posted. Any other
// command's failure is shown with its text (mode 0) and the screen stays.
// Audira opens the polls only on an open election in status 4 or 5.
//
// No command opens the polls (Test Count, Resume Counting, Audira, loading an
// election that is counting) while the medium or the internal disk cannot
// store a ballot (BallotStorageCheck.h): the official is told "The polls
// cannot be opened: " and why, the card stays in, and the screen says
// "Ballots cannot be stored: " and why under the status text for as long as
// an open election meets the fault.
//
// Clearing the medium refuses (internal error) a media root that is, or lies
// above, the main, election or system folder.
//
// The election's name and its vote centre are display texts over their
// hidden placeholders (1011, 1034): centred in a one-pixel black frame. A
// failure to draw them is written to the audit log and shown on the error
// screen ("Error drawing admin screen: ").

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "terminal/FormView.h"

class CElectionDoc;
class CScreenTextStyles;
class CTextElement;
class QPainter;

class CAdminView : public CFormView {
public:
    enum {
        IDD = 102,
        IDC_SYSTEM_TOTAL_LABEL = 1024,
        IDC_PROTECTED_COUNT = 1029,
        IDC_ELECTION_TOTAL_LABEL = 1023,
        IDC_PUBLIC_COUNT = 1028,
        IDC_STATUS = 1030,
        IDC_STORAGE = 1089,
        IDC_ELECTION_NAME = 1011,
        IDC_VOTE_CENTER = 1034,
        IDC_VOTE_CENTER_ID = 1040,
        IDC_UNIT = 1036,
        IDC_ELECTION_DATE = 1021,
        IDC_DL_VERSION = 1038,
        IDC_TEST_COUNT = 1006,
        IDC_END_COUNTING = 1007,
        IDC_REPORTING = 1014,
        IDC_CLEAR_TOTALS = 1016,
        IDC_READINESS_TESTING = 1012,
        IDC_TRANSFER_RESULTS = 1005,
        IDC_SET_FOR_ELECTION = 1018,
        IDC_RESUME_COUNTING = 1015,
        IDC_RESET = 1008,
        IDC_DELETE_ELECTION = 1061,
        IDC_AUDIT = 1022,
        IDC_VIEW_BALLOT_RESULT = 1027,
        IDC_AUDIRA = 1088,
        IDC_EXIT_ADMIN = 1009,
        IDC_SUPERVISOR = 1019,
        IDC_SHUTDOWN = 1010,
    };
    static constexpr int kLoadElectionCommand = 109;

    // The dialogs the commands open, each replaceable (tests). By default
    // the real dialogs run modally.
    struct Dialogs {
        std::function<int(CElectionDoc& document)> transferResults;  // 1 when the upload succeeded
        std::function<void(CElectionDoc& document, const std::string& printerPort, bool printReverse)> reporting;
        std::function<void(CElectionDoc& document)> viewAudit;
        std::function<void(CElectionDoc& document)> viewBallotResult;
        std::function<void(CElectionDoc& document, QWidget* parent)> readinessTesting;
        std::function<int(CElectionDoc& document)> downloadElection;  // 1 when one election was written to the medium
    };
    static Dialogs& DialogRunners();
    static void ResetDialogRunners();

    explicit CAdminView(QWidget* parent = nullptr);
    ~CAdminView() override;

    void OnInitialUpdate() override;
    bool UpdateAdminScreen();
    // Draws the two display texts (nothing before they exist).
    virtual void OnDraw(QPainter& painter);
    bool EjectAdminCard();
    void OpenPoll();

    // Command 109: posted to the screen itself, run after the current handler.
    void PostLoadElection();
    void OnLoadElection();
    void DownloadElection();

    // Runs a button's command, as pressing it does.
    void OnCommand(int id);
    void OnTestCount();
    void OnEndCounting();
    void OnTransferResults();
    void OnReadinessTesting();
    void OnReporting();
    void OnClearTotals();
    void OnSetForElection();
    void OnResumeCounting();
    void OnResetToPreElection();
    void OnDeleteElection();
    void OnAudit();
    void OnViewBallotResult();
    void OnSupervisorFunctions();
    void OnExitAdmin();
    void OnShutdownSystem();
    void OnAudira();

    bool IsSupervisorMode() const { return m_supervisorMode != 0; }
    // The buttons now shown, by id.
    std::vector<int> VisibleCommands() const;
    const std::string& ErrorText() const { return m_strError; }
    // Every modeless notice this screen has shown, in order.
    const std::vector<std::string>& Notices() const { return m_notices; }
    // The display texts, null before the screen is built, and their plain text.
    CTextElement* ElectionName() const { return m_electionName.get(); }
    CTextElement* VoteCenter() const { return m_voteCenter.get(); }
    std::string ElectionNameText() const;
    std::string VoteCenterText() const;

    // The audit text followed by " with: Protected Count - %d, Public Count - %d".
    static std::string WithCounts(const std::string& text, std::uint32_t protectedCount, int publicCount);
    // Empties the medium below mediaRoot, refusing a root that is or holds
    // one of the protected folders.
    static void ClearMedium(const std::string& mediaRoot, const std::vector<std::string>& protectedFolders);

    // Why no ballot can be stored, or empty.
    std::string m_strStorage;
    std::string m_strStatus, m_strElectionDate, m_strPublicCount, m_strProtectedCount, m_strUnit, m_strDLVersion,
        m_strVoteCenterId;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class CNotice;

    CElectionDoc& Document() const;
    int Ask(const std::string& text, int mode);
    void Audit(const std::string& text);
    void AuditWithCounts(const std::string& text);
    void ClearTheMedium();
    // The administrator fatal path.
    void AdminFatal(const std::string& text);
    // Runs a command with its own failure texts (the fatal path).
    template <class Work>
    void WithOwnHandler(const char* prefix, const char* unknown, Work work);
    // Runs a command that has no handler of its own: a failure is shown.
    template <class Work>
    void ShowingFailures(Work work);
    void LoadFailed(const std::string& message);
    // True when the medium and the internal disk can store a ballot;
    // otherwise the official is told why (the message and the screen, the
    // error log too) and the polls stay closed.
    bool BallotsCanBeStored();
    // The display texts over the placeholders (after centring), with their styles.
    void MakeDisplayTexts();
    void ShowButton(int id, bool shown);

    int m_supervisorMode = 0;
    std::string m_strError;
    std::vector<std::string> m_notices;
    std::unique_ptr<CScreenTextStyles> m_styles;  // of the two display texts
    std::unique_ptr<CTextElement> m_electionName;  // the election's description, over control 1011
    std::unique_ptr<CTextElement> m_voteCenter;    // the vote centre's label, over control 1034
};
