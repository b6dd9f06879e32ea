#pragma once
// The terminal's application object: it starts the terminal (frame, splash,
// settings, bitmaps, card reader, election document, view state 0), keeps
// what lives for the whole run, watches the card reader at idle time, picks
// the screen (view state) the terminal shows, and ends the run through one
// shutdown path. It owns the two ways the terminal reports a failure: the
// error log "ZTK.err" and the voter-side fatal path (eject the card, keep and
// log the text, show the error screen).
//
// View states: 0 closed, 1 polls open, 2 administrator, 3 ballot, 4 exit,
// 5 instructions, 6 error, 7 party choice, 8 language choice. Each state has
// one view factory, the real screen's; a test may replace one with
// SetViewFactory.
//
// Settings (product key Software\Quorvane\Marvessa): SysDir, MainDir, DefDir,
// CardComPort required; PrinterComPort (written back empty) and PrintReverse
// (written back as byte 1) optional; ProtCounter (DWORD) in the sub-key
// "Vurododazu Castwell" required; Shutdown (DWORD) read at every exit, 1 when
// missing: 0 ends the program, anything else shuts the computer down.
//
// A voter's card is taken only while the medium and the internal disk can
// store a ballot (BallotStorageCheck.h); otherwise it goes back untouched and
// the polls-open screen tells the poll worker why.
//
// Folders end with '/'. "ZTK.err", "hand.bmp" and "ExitView.bmp" live in the
// working folder (the process's current folder unless a test names another).

#include <QImage>
#include <QObject>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Registry.h"
#include "terminal/BallotStorageCheck.h"
#include "terminal/CardInfo.h"
#include "terminal/MainFrame.h"

class CElectionDoc;
class CIdleDriver;
class QWidget;

class CCastwellApp : public QObject {
public:
    enum ViewState : int {
        kClosed = 0,
        kPollsOpen = 1,
        kAdministrator = 2,
        kBallot = 3,
        kExit = 4,
        kInstructions = 5,
        kError = 6,
        kPartyChoice = 7,
        kLanguageChoice = 8,
    };
    static constexpr int kViewStateCount = 9;

    static constexpr const char* kProductKey = "Software\\Quorvane\\Marvessa";
    static constexpr const char* kTerminalSubKey = "Vurododazu Castwell";
    static constexpr const char* kErrorLogName = "ZTK.err";
    static constexpr const char* kFatalErrorText =
        "The Castwell has experienced a fatal error.  Please contact the officials from the election office.";
    // The exit screen stays at least this long after a ballot.
    static constexpr std::chrono::milliseconds kExitScreenTime{5000};

    // Seams for tests and the screens that come later.
    using Clock = std::function<std::chrono::milliseconds()>;  // monotonic
    using LocalTime = std::function<std::tm()>;                  // the error log's time
    using PinDialogRunner = std::function<int(QWidget* parent, const std::string& pin)>;
    using AudioBallotRunner = std::function<void(CElectionDoc* document)>;
    // Forced system shutdown: 0 when the system accepted it, else the system
    // error code or the command's exit status (the refusal).
    using ShutdownRunner = std::function<int()>;
    // Ends the program with Shutdown 0 (by default: close the frame, leave the event loop).
    using ProgramExit = std::function<void()>;

    CCastwellApp();
    ~CCastwellApp() override;
    CCastwellApp(const CCastwellApp&) = delete;
    CCastwellApp& operator=(const CCastwellApp&) = delete;

    // The one application object, or null.
    static CCastwellApp* Instance() { return s_app; }

    // --- Start and end -------------------------------------------------------
    // Start-up; false when the program is to end (the shutdown path has run).
    // showSplash is the command line's choice ("-Embedding" and
    // "-Automation" clear it).
    bool InitInstance(bool showSplash);
    // Closes the card reader; the exit code.
    int ExitInstance();
    // The program's run: start-up (the splash unless the command line's
    // arguments ask for none), the event loop, the exit; the exit code.
    int Run(const QStringList& arguments);
    // The one shutdown path (command 57665).
    void OnAppExit();
    // Posts OnAppExit to the event loop, as the fatal paths and the error
    // screen's Exit do.
    void PostAppExit();
    static bool ShowSplashFromCommandLine(const QStringList& arguments);

    // Reads the settings; a setting that is missing (but for the printer's),
    // mistyped or too long, or a damaged settings file, stops the start with
    // "Error loading registry data: #<code> - <words naming the setting>".
    bool LoadRegistrySettings();
    bool LoadBitmaps();
    bool OpenCardReader();
    // Writes the printer settings' defaults that LoadRegistrySettings found
    // missing. Run once every other step of the start has gone through, so
    // that a refused start writes nothing into the settings file.
    bool WriteBackSettingDefaults();

    // --- Failures ----------------------------------------------------------------
    void LogAppError(const std::string& text);
    void ReportFatalError(const std::string& text);
    void ShowFatalErrorBox();
    const std::string& GetLastError() const { return m_lastError; }
    void SetLastError(const std::string& text) { m_lastError = text; }

    // --- View states -------------------------------------------------------------
    void SetViewState(int state);
    int GetViewState() const { return m_viewState; }
    void SetViewFactory(int state, CMainFrame::ViewFactory factory);
    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    CElectionDoc* GetDocument() const { return m_document.get(); }

    // --- Card polling --------------------------------------------------------------
    // One idle turn; true asks for another.
    bool OnIdle(long idleCount);
    bool ReadCard(CCardInfo& card);
    void ReleaseCard();
    bool FindBallotForCard();
    // Runs the audio ballot for the card in the reader; no idle turn runs
    // while it is open. It selects the exit screen itself when it ends.
    void RunAudioBallot();
    // Whether the open election is an open primary (internal error when none is open).
    virtual bool ElectionIsOpenPrimary() const;
    // Whether the voter picks a party ballot on the party screen: an open
    // primary whose ballot boundaries for the card's levels name a party in
    // the ballot language. An open primary whose boundaries name none (as
    // Build Election marks one: every party's contests on one ballot, the
    // party chosen on the ballot itself) leaves nothing to pick: the voter
    // goes on with the ballot found for the card.
    bool VoterChoosesParty() const;
    void SetEjectPending() { m_ejectPending = 1; }
    bool IsEjectPending() const { return m_ejectPending != 0; }
    bool IsReadingCard() const { return m_readingCard != 0; }
    // Whether the open election's folder on the internal disk and the medium
    // can take one more ballot (BallotStorageCheck.h).
    virtual CBallotStorageCheck::Finding CheckBallotStorage() const;
    // The words the polls-open screen shows since a voter's card was given
    // back because no ballot could be stored; empty once ballots can be
    // stored again.
    const std::string& GetStorageNotice() const { return m_storageNotice; }
    // The polls open again with ballots stored: the words go.
    void ClearStorageNotice() { m_storageNotice.clear(); }
    // Ends the voter's ballot: the exit screen for at least kExitScreenTime,
    // the card ejected, the ballot-cancelled flag set as given.
    void EndBallot(bool cancelled);
    void StartExitDeadline() { m_exitDeadline = Now() + kExitScreenTime; }
    std::chrono::milliseconds GetExitDeadline() const { return m_exitDeadline; }
    CIdleDriver* GetIdleDriver() const { return m_idle.get(); }

    // --- Counter and card ------------------------------------------------------------
    DWORD IncrementProtectedCounter();
    DWORD GetProtectedCount() const { return m_protCounter; }
    std::int32_t* GetCardReader() { return &m_cardReader; }
    CCardInfo* GetCardInfo() { return &m_card; }
    int GetCardLevel1Id() const { return m_card.Level1; }
    int GetCardLevel2Id() const { return m_card.Level2; }
    int GetCardLevel3Id() const { return m_card.Level3; }
    int GetPartyId() const { return m_card.Party; }
    void SetPartyId(int party) { m_card.Party = party; }
    int GetBallotId() const { return m_ballotId; }
    void SetLanguageId(int language) { m_card.LanguageId = language; }
    int GetLanguageId() const { return m_card.LanguageId; }
    void SetBallotCancelled(bool cancelled) { m_ballotCancelled = cancelled ? 1 : 0; }
    bool IsBallotCancelled() const { return m_ballotCancelled != 0; }
    int IsChallengeCard() const { return (m_card.Type & CCardInfo::kChallenged) ? 1 : 0; }
    int IsAudioBallotCard() const { return (m_card.Type & CCardInfo::kAudio) ? 1 : 0; }

    // --- Settings as read ----------------------------------------------------------------
    const std::string& GetSystemFolder() const { return m_systemFolder; }
    const std::string& GetMediaRoot() const { return m_mediaRoot; }
    const std::string& GetMainFolder() const { return m_mainFolder; }
    const std::string& GetElectionFolder() const { return m_electionFolder; }
    const std::string& GetPrinterPort() const { return m_printerPort; }
    std::uint8_t GetPrintReverse() const { return m_printReverse; }
    const std::string& GetCardPort() const { return m_cardPort; }
    const QImage& GetHandBitmap() const { return m_handBitmap; }
    const QImage& GetExitBitmap() const { return m_exitBitmap; }

    // --- Seams ---------------------------------------------------------------------------
    void SetWorkingFolder(const std::string& folder) { m_workingFolder = folder; }
    std::string WorkingFile(const std::string& name) const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    std::chrono::milliseconds Now() const { return m_clock(); }
    void SetLocalTime(LocalTime localTime) { m_localTime = std::move(localTime); }
    void SetPinDialogRunner(PinDialogRunner runner) { m_pinDialog = std::move(runner); }
    void SetAudioBallotRunner(AudioBallotRunner runner) { m_audioBallot = std::move(runner); }
    void SetShutdownRunner(ShutdownRunner runner) { m_shutdown = std::move(runner); }
    void SetProgramExit(ProgramExit exit) { m_programExit = std::move(exit); }
    // Makes the document for InitInstance (tests give one with their own prompts).
    void SetDocumentFactory(std::function<std::unique_ptr<CElectionDoc>()> factory) {
        m_documentFactory = std::move(factory);
    }

protected:
    // What the card rules ask of the open election (internal error when none is open).
    virtual int ElectionLanguageCount() const;
    // The first ballot whose boundaries match (-1 leaves a column out); false when none.
    virtual bool LookUpBallot(int level1, int level2, int level3, int party, int& ballot);
    // Whether a ballot boundary of the card's levels names a party (with a
    // text in the ballot language, as the party screen lists them).
    virtual bool HasPartyBallots() const;

private:
    bool PollCard();
    void RedrawActiveView();
    void RunPinDialog();
    void RouteVoterCard();
    // A voter's card while no ballot can be stored: given back untouched,
    // the polls-open screen shown again with the words for the poll worker,
    // the reason in the error log. False (nothing done) when a ballot can be
    // stored.
    bool GiveBackWhileNoBallotCanBeStored();
    static std::string AsFolder(std::string folder);
    void ReportStartupFailure(const std::string& text);

    static CCastwellApp* s_app;

    std::unique_ptr<CElectionDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CIdleDriver> m_idle;
    std::map<int, CMainFrame::ViewFactory> m_factories;

    int m_viewState = kClosed;
    int m_ejectPending = 0;
    std::chrono::milliseconds m_exitDeadline{0};
    int m_ballotCancelled = 0;
    int m_readingCard = 0;
    std::string m_storageNotice;
    std::string m_systemFolder, m_mediaRoot, m_electionFolder, m_mainFolder;
    std::string m_printerPort;
    std::uint8_t m_printReverse = 1;
    bool m_writePrinterPort = false, m_writePrintReverse = false;  // defaults to write back
    QImage m_handBitmap, m_exitBitmap;
    std::string m_lastError;
    CCardInfo m_card;
    std::int32_t m_cardReader = 0;
    bool m_readerOpen = false;
    std::string m_cardPort;
    int m_ballotId = 0;
    DWORD m_protCounter = 0;

    std::string m_workingFolder;
    Clock m_clock;
    LocalTime m_localTime;
    PinDialogRunner m_pinDialog;
    AudioBallotRunner m_audioBallot;
    ShutdownRunner m_shutdown;
    ProgramExit m_programExit;
    std::function<std::unique_ptr<CElectionDoc>()> m_documentFactory;
};
