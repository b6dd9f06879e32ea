/*
 * Starts the terminal program, watches the card reader and moves the terminal from screen to
 * screen. InitInstance() reads the settings, opens the reader, creates the document and first
 * screen, and then starts the idle driver that calls OnIdle(). On the closed and polls-open
 * screens OnIdle() looks for a card, which PollCard() sends to the PIN dialog, to a voter screen
 * or back out. SetViewState() makes the screen changes, using one table of view factories.
 * Failures during the start go through ReportStartupFailure(); later ones go through
 * ReportFatalError(), which ejects the card and shows the error screen.
 */
#include "terminal/CastwellApp.h"
#include "platform/FileCalls.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cardlib/client/CardCalls.h"
#include "election/BallotBoundariesSet.h"
#include "election/BallotWithAffTextSet.h"
#include "election/ElectionInfo.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileTrace.h"
#include "election/util/RegistryKey.h"
#include "election/util/SettingValue.h"
#include "election/util/TokenArchive.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/qt/ShowWindow.h"
#include "terminal/AdminView.h"
#include "terminal/AudiraDlg.h"
#include "terminal/BallotView.h"
#include "terminal/ClosedPollView.h"
#include "terminal/pin/AdminPinDlg.h"
#include "terminal/ErrorView.h"
#include "terminal/FormView.h"
#include "terminal/IdleDriver.h"
#include "terminal/LangSelView.h"
#include "terminal/OpenPollView.h"
#include "terminal/OpenPrimView.h"
#include "terminal/SystemShutdown.h"
#include "terminal/VoterExitView.h"
#include "terminal/VoterInstrView.h"
#include "terminal/splash/SplashWnd.h"

// Set by the constructor; the destructor clears it if it still points at the object being
// destroyed.
CCastwellApp* CCastwellApp::s_app = nullptr;

namespace {

// An open settings key, closed when it goes.
struct ScopedKey {
    HKEY key = nullptr;
    // A thrown SettingFailure also passes through here, so a key is closed on the failure paths
    // too. The struct must not be copied, since both copies would close the same handle.
    ~ScopedKey() {
        if (key)
            RegCloseKey(key);
    }
};

// The steady clock does not jump when the time of day is set, so a waiting time measured with it
// keeps its length.
std::chrono::milliseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Offers every event to the splash window before it is handled.
class CSplashFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        CSplashWnd::PreTranslateAppMessage(event);
        // False lets the event go on to its receiver; the splash window just gets to see it first.
        return false;
    }
};

}  // namespace

// "12AB" gives 12, "AB" gives 0 and "999999999999" gives 2147483647. The value is limited before
// the cast, which would otherwise turn a long ID into an unrelated number.
int CardIdNumber(const std::string& id) {
    const long long value = std::strtoll(id.c_str(), nullptr, 10);  // 12 digits at most: fits
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Clocks, dialogs, shutdown, program exit and document creation are held as callables. The lambdas
// build their dialog or document when they are called, so constructing the application shows
// nothing and opens nothing.
CCastwellApp::CCastwellApp()
    : m_clock(SteadyNow),
      m_localTime(LocalNow),
      m_pinDialog([](QWidget* parent, const std::string& pin) {
          CAdminPinDlg dialog(parent, pin);
          return dialog.DoModal();
      }),
      m_audioBallot([](CElectionDoc* document) {
          CAudiraDlg dialog(document);
          dialog.DoModal();
      }),
      m_shutdown([] { return RunSystemShutdown(); }),
      m_programExit([this] {
          if (m_frame)
              m_frame->close();
          QCoreApplication::exit(0);
      }),
      m_documentFactory([] { return std::make_unique<CElectionDoc>(); }) {
    s_app = this;
    // The table is indexed by view state. SetViewState() checks the range of the number but not
    // whether its entry is filled, so a new state needs a factory here as well.
    m_factories[kClosed] = [](QWidget* parent) -> CFormView* { return new CClosedPollView(parent); };
    m_factories[kError] = [](QWidget* parent) -> CFormView* { return new CErrorView(parent); };
    m_factories[kAdministrator] = [](QWidget* parent) -> CFormView* { return new CAdminView(parent); };
    m_factories[kPartyChoice] = [](QWidget* parent) -> CFormView* { return new COpenPrimView(parent); };
    m_factories[kLanguageChoice] = [](QWidget* parent) -> CFormView* { return new CLangSelView(parent); };
    m_factories[kPollsOpen] = [](QWidget* parent) -> CFormView* { return new COpenPollView(parent); };
    m_factories[kBallot] = [](QWidget* parent) -> CFormView* { return new CBallotView(parent); };
    m_factories[kExit] = [](QWidget* parent) -> CFormView* { return new CVoterExitView(parent); };
    m_factories[kInstructions] = [](QWidget* parent) -> CFormView* { return new CVoterInstrView(parent); };
}

CCastwellApp::~CCastwellApp() {
    // The order matters: the idle driver's callbacks use this object, and the frame was given a
    // plain pointer to the document. Polling therefore ends first, then the frame goes, then the
    // document.
    m_idle.reset();
    m_frame.reset();
    m_document.reset();
    if (s_app == this)
        s_app = nullptr;
}

// Without a working folder the bare name is returned, which the system resolves against the
// process's current directory.
std::string CCastwellApp::WorkingFile(const std::string& name) const {
    return m_workingFolder.empty() ? name : AsFolder(m_workingFolder) + name;
}

// "/media/disk" becomes "/media/disk/", a name that ends in a slash is unchanged, and an empty one
// becomes "/". Callers can then append a file name directly.
std::string CCastwellApp::AsFolder(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// ---------------------------------------------------------------------------
// Start and end

bool CCastwellApp::ShowSplashFromCommandLine(const QStringList& arguments) {
    // Starts at 1 because argument 0 is the program itself. "-embedding" and "/Automation" both
    // suppress the splash window, in upper or lower case; other words are passed over.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word.size() < 2 || (word[0] != u'-' && word[0] != u'/'))
            continue;
        const QString flag = word.mid(1);
        if (flag.compare(u"Embedding", Qt::CaseInsensitive) == 0 ||
            flag.compare(u"Automation", Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

// On failure the fault has been reported and OnAppExit() called by the time this returns false, so
// the caller has nothing left to do but stop.
bool CCastwellApp::InitInstance(bool showSplash) {
    try {
        m_frame = std::make_unique<CMainFrame>();
        m_frame->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        ShowOverWholeScreen(*m_frame);

        // Static because Qt keeps a plain pointer to the filter, which must outlive this function.
        static CSplashFilter splashFilter;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->removeEventFilter(&splashFilter);
            app->installEventFilter(&splashFilter);
        }
        CSplashWnd::EnableSplashScreen(showSplash);
        CSplashWnd::ShowSplashScreen(nullptr);

        // The steps run from left to right and stop at the first failure. The settings come first
        // because the reader needs the port read there; missing defaults are written back once the
        // other steps have succeeded. The steps report their own failures, apart from exceptions,
        // which the handlers below report.
        if (!LoadRegistrySettings() || !LoadBitmaps() || !OpenCardReader() || !WriteBackSettingDefaults()) {
            OnAppExit();
            return false;
        }
        m_document = m_documentFactory();
        // The document gets its folders and the frame gets the document before SetViewState()
        // builds the first view, which may need both.
        m_document->SetSystemFolder(m_systemFolder);
        m_document->SetMediaFolder(m_mediaRoot);
        m_document->SetElectionFolder(m_electionFolder);
        m_frame->SetDocument(m_document.get());
        SetViewState(kClosed);
        // Started last, because OnIdle() relies on the frame, the document and a valid view state.
        m_idle = std::make_unique<CIdleDriver>([this] { return OnIdle(0); }, [this] { return Now(); });
        m_idle->Start();
        return true;
    } catch (const CException& e) {
        ReportStartupFailure("Error initializing application instance: " + CaughtErrorText(e, 255));
    } catch (...) {
        ReportStartupFailure("Unknown error initializing application instance");
    }
    OnAppExit();
    return false;
}

// A failed start returns 0 without entering the event loop and without ExitInstance().
int CCastwellApp::Run(const QStringList& arguments) {
    if (!InitInstance(ShowSplashFromCommandLine(arguments)))
        return 0;
    QApplication::exec();
    return ExitInstance();
}

int CCastwellApp::ExitInstance() {
    if (m_idle)
        m_idle->Stop();
    try {
        if (m_readerOpen) {
            // Cleared before the call, so a close that throws, or a second ExitInstance(), does
            // not close the reader twice.
            m_readerOpen = false;
            CardCalls().CloseVekHandler(&m_cardReader);
        }
    } catch (const CException& e) {
        ReportStartupFailure("Error exiting application instance: " + CaughtErrorText(e, 255));
    } catch (...) {
        ReportStartupFailure("Unknown error exiting application instance");
    }
    return 0;
}

// The queued call runs from the event loop after the current handler has returned, so a view can
// ask for the exit without the frame being closed under it.
void CCastwellApp::PostAppExit() {
    QMetaObject::invokeMethod(this, [this] { OnAppExit(); }, Qt::QueuedConnection);
}

// Ends either the program or the whole computer, by the "Shutdown" setting: 0 leaves the computer
// on and ends just the program, another value asks the system to shut down.
void CCastwellApp::OnAppExit() {
    DWORD shutdown = 1;  // a missing value counts as 1
    try {
        CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey, KEY_ALL_ACCESS);
        key.QueryDWORD("Shutdown", shutdown, false);
    } catch (const CException& e) {
        // Without the setting nobody decided to shut the computer down: the
        // program ends and the computer stays on.
        m_lastError = "Error reading the shutdown setting: " + CaughtErrorText(e, 255);
        LogAppError(m_lastError);
        m_programExit();
        return;
    }
    if (shutdown == 0) {
        m_programExit();
        return;
    }
    // An answer of 0 means the shutdown was accepted, and nothing more is done here. A refusal is
    // logged and shown, and the program keeps running.
    const int refusal = m_shutdown();
    if (refusal != 0) {
        m_lastError = "Error Exiting Operating System #" + std::to_string(refusal);
        LogAppError(m_lastError);
        ShowFatalErrorBox();
    }
}

// ---------------------------------------------------------------------------
// Settings, bitmaps, reader

namespace {

// A settings read or write that stops the start: the store's code, shown as
// "#code", and the words that name the setting or key and the cause.
struct SettingFailure {
    LONG code;
    std::string words;
};

// Each string value is read into 256 bytes.
constexpr DWORD kSettingTextSize = 256;

// subKey is what gets opened, relative to parent; path serves the error text alone. The terminal
// key, for example, is opened below the product key but named with its full path.
void OpenSettingsKey(HKEY parent, const std::string& subKey, const std::string& path, REGSAM access, HKEY& key) {
    const LONG result = RegOpenKeyEx(parent, subKey, access, &key);
    if (result != ERROR_SUCCESS)
        throw SettingFailure{result, SettingKeyFaultWords("the key " + path, result)};
}

// A value as kind; a missing one comes back with ERROR_FILE_NOT_FOUND where it
// has a default, every other failure stops the start.
CSettingValue ReadSetting(HKEY key, const std::string& name, SettingKind kind, DWORD maxBytes,
                          bool hasDefault = false) {
    // With hasDefault set, the caller must look at the returned code to tell a stored value from a
    // missing one.
    CSettingValue value = ReadSettingValue(key, name, kind, maxBytes);
    if (value.code == ERROR_SUCCESS || (hasDefault && value.code == ERROR_FILE_NOT_FOUND))
        return value;
    throw SettingFailure{value.code, SettingFaultWords("the setting " + name, value, kind, maxBytes)};
}

void WriteSetting(HKEY key, const std::string& name, DWORD type, const std::uint8_t* data, DWORD size) {
    const LONG result = RegSetValueEx(key, name, type, data, size);
    if (result != ERROR_SUCCESS)
        throw SettingFailure{result, SettingKeyFaultWords("the setting " + name, result)};
}

std::string SettingFailureText(const SettingFailure& failure) {
    return "Error loading registry data: #" + std::to_string(failure.code) + " - " + failure.words;
}

}  // namespace

// Members are assigned as their values are read, so a failure halfway leaves the earlier ones set.
// That does no harm as the start ends on false.
bool CCastwellApp::LoadRegistrySettings() {
    try {
        ScopedKey product;
        OpenSettingsKey(HKEY_LOCAL_MACHINE, kProductKey, kProductKey,
                        KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, product.key);
        // For settings without a default: a missing value throws just like an unreadable one, and
        // the start stops.
        auto text = [&product](const char* name) {
            return ReadSetting(product.key, name, SettingKind::text, kSettingTextSize).Text();
        };
        m_systemFolder = AsFolder(text("SysDir"));
        m_mainFolder = AsFolder(text("MainDir"));
        // A MainDir of "/data/main" gives "/data/main/Castwell/"; AsFolder() has already supplied
        // the slash in between.
        m_electionFolder = m_mainFolder + "Castwell/";
        m_mediaRoot = AsFolder(text("DefDir"));
        m_cardPort = text("CardComPort");
        // The printer settings take their defaults when missing (and only then);
        // they are written back by WriteBackSettingDefaults.
        const CSettingValue printer =
            ReadSetting(product.key, "PrinterComPort", SettingKind::text, kSettingTextSize, true);
        // Remembers that the value was missing and not merely empty, so an empty port that is
        // stored is not written again.
        m_writePrinterPort = printer.code == ERROR_FILE_NOT_FOUND;
        m_printerPort = printer.Text();
        const CSettingValue reverse = ReadSetting(product.key, "PrintReverse", SettingKind::bytes, 4, true);
        m_writePrintReverse = reverse.code == ERROR_FILE_NOT_FOUND;
        // A missing value brings no bytes, so the default 1 is chosen without touching bytes[0].
        m_printReverse = m_writePrintReverse ? 1 : reverse.bytes[0];
        ScopedKey terminal;
        OpenSettingsKey(product.key, kTerminalSubKey, std::string(kProductKey) + "\\" + kTerminalSubKey,
                        KEY_QUERY_VALUE, terminal.key);
        // Read once at the start. IncrementProtectedCounter() raises this copy and writes it out,
        // without reading the stored value again.
        m_protCounter = ReadSetting(terminal.key, "ProtCounter", SettingKind::number, 4).Number();
        return true;
    } catch (const SettingFailure& failure) {
        ReportStartupFailure(SettingFailureText(failure));
    } catch (...) {
        ReportStartupFailure("Unknown error loading the registry data");
    }
    return false;
}

// Writes the values LoadRegistrySettings() found missing, so the next start finds them stored.
// With nothing missing, the key is not even opened.
bool CCastwellApp::WriteBackSettingDefaults() {
    if (!m_writePrinterPort && !m_writePrintReverse)
        return true;
    try {
        ScopedKey product;
        OpenSettingsKey(HKEY_LOCAL_MACHINE, kProductKey, kProductKey, KEY_SET_VALUE, product.key);
        // No data and size 0 store an empty string, the default port.
        if (m_writePrinterPort)
            WriteSetting(product.key, "PrinterComPort", REG_SZ, nullptr, 0);
        if (m_writePrintReverse)
            WriteSetting(product.key, "PrintReverse", REG_BINARY, &m_printReverse, 1);
        // Reached when the writes have succeeded; after a failure both flags stay set.
        m_writePrinterPort = m_writePrintReverse = false;
        return true;
    } catch (const SettingFailure& failure) {
        ReportStartupFailure(SettingFailureText(failure));
    }
    // The start ends here, after the reader was opened.
    if (m_readerOpen) {
        m_readerOpen = false;
        CardCalls().CloseVekHandler(&m_cardReader);
    }
    return false;
}

bool CCastwellApp::LoadBitmaps() {
    try {
        m_handBitmap = QImage(QString::fromStdString(WorkingFile("hand.bmp")));
        // hand.bmp is required and stops the start when it cannot be loaded. ExitView.bmp is not,
        // so users of that image must expect a null one.
        if (m_handBitmap.isNull()) {
            ReportStartupFailure("Error loading bitmap resources");
            return false;
        }
        m_exitBitmap = QImage(QString::fromStdString(WorkingFile("ExitView.bmp")));  // may stay null
        return true;
    } catch (...) {
        ReportStartupFailure("Unknown error loading resources bitmap resources.");
    }
    return false;
}

bool CCastwellApp::OpenCardReader() {
    // Thrown outside the try block below, so InitInstance() reports it as a failed start.
    if (m_cardPort.empty())
        ThrowInternalError();
    try {
        static const std::pair<const char*, int> kPorts[] = {
            {"COM1", 0}, {"COM2", 1}, {"COM3", 2}, {"COM4", 3}, {"NULL", -1}};
        // -2 stands for "no match", because -1 is already the number passed for "NULL". Names are
        // compared exactly: "COM3" gives 2, while "com3" is refused.
        int port = -2;
        for (const auto& [name, number] : kPorts) {
            if (m_cardPort == name)
                port = number;
        }
        if (port == -2) {
            ReportStartupFailure("Invalid card reader port");
            return false;
        }
        if (CardCalls().OpenVekHandler(&m_cardReader, port) != 0) {
            ReportStartupFailure("Error opening card reader communications");
            return false;
        }
        // Set after a successful open and nowhere else here; the code that closes the reader goes
        // by this flag.
        m_readerOpen = true;
        return true;
    } catch (...) {
        ReportStartupFailure("Unknown error opening card reader");
    }
    return false;
}

// ---------------------------------------------------------------------------
// Failures

void CCastwellApp::LogAppError(const std::string& text) {
    TraceNoThrow("LogAppError:%s\n", text.c_str());
    const std::tm local = m_localTime();
    char time[32] = {};
    std::strftime(time, sizeof(time), "%m/%d/%y %H:%M.%S", &local);
    const std::string line = std::string(time) + " - " + text + "\n";
    const std::string path = WorkingFile(kErrorLogName);
    // An error log that cannot be written stops nothing: the failure being
    // reported still takes its course.
    const int fd = FileCalls::Open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) {
        TraceNoThrow("LogAppError: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    std::size_t written = 0;
    // A write may take part of the line: if 60 of 100 bytes went out, the next call starts at byte
    // 60 with 40 left. An interrupted call is repeated, while a result of 0 ends the loop, which
    // could otherwise run for ever.
    while (written < line.size()) {
        const ssize_t n = FileCalls::Write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            TraceNoThrow("LogAppError: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    FileCalls::Sync(fd);
    ::close(fd);
}

void CCastwellApp::ShowFatalErrorBox() {
    CModalScope modal;
    PlatformMessageBox(kFatalErrorText, "Castwell", MB_OK);
}

// Uses a message box and leaves the view state alone, because during the start there may be no
// frame yet to show the error screen.
void CCastwellApp::ReportStartupFailure(const std::string& text) {
    m_lastError = text;
    LogAppError(text);
    ShowFatalErrorBox();
}

// Control returns to the caller after the switch to the error screen, so a caller must stop its
// own work and must not set another view state afterwards.
void CCastwellApp::ReportFatalError(const std::string& text) {
    CardCalls().EjectCard(&m_cardReader);  // the error screen follows whatever the reader says
    m_lastError = text;
    LogAppError(text);
    SetViewState(kError);
}

// ---------------------------------------------------------------------------
// View states

void CCastwellApp::SetViewFactory(int state, CMainFrame::ViewFactory factory) {
    if (state < 0 || state >= kViewStateCount || !factory)
        ThrowInternalError();
    m_factories[state] = std::move(factory);
}

void CCastwellApp::SetViewState(int state) {
    if (!m_frame)
        ThrowInternalError();
    if (state < 0 || state >= kViewStateCount)
        throw CAPPException("Invalid view state");
    // Stored before the switch, so a view that asks for the state while it is being built sees the
    // new one. A refused number leaves state and screen as they were.
    m_viewState = state;
    m_frame->SwitchView(m_factories[state]);
}

// Takes the terminal from the ballot to the exit screen. The deadline is started before the state
// is set, so OnIdle() does not meet the exit state with an old deadline. The eject comes last, so
// that its failure replaces the exit screen with the error screen.
void CCastwellApp::EndBallot(bool cancelled) {
    SetBallotCancelled(cancelled);
    StartExitDeadline();
    SetViewState(kExit);
    if (CardCalls().EjectCard(&m_cardReader) != 0) {
        m_lastError = "Error ejecting passlet.";
        ReportFatalError(m_lastError);
    }
}

// ---------------------------------------------------------------------------
// Card polling

bool CCastwellApp::OnIdle(long) {
    try {
        // The platform's own idle work: views retired by a switch go now,
        // when no handler of theirs can still be running.
        if (m_frame)
            m_frame->ReapRetiredViews();
        // RunPinDialog() asks for this eject when the dialog was cancelled; it happens on the next
        // pass, before the reader is polled, so the same card is not read again first.
        if (m_ejectPending)
            ReleaseCard();
        switch (m_viewState) {
        case kExit:
            // With a deadline of 5000 ms the screen stays at 4999 and may go at 5000. The
            // polls-open screen then follows if the reader reports itself clear, otherwise the
            // error screen.
            if (Now() < m_exitDeadline)
                return true;
            if (CardCalls().PLIsCardClear(&m_cardReader) == 0) {
                SetViewState(kPollsOpen);
            } else {
                m_lastError = "Error clearing passlet.";
                ReportFatalError(m_lastError);
            }
            return true;
        case kClosed:
        case kPollsOpen:
            return PollCard();
        default:
            return false;
        }
    } catch (const CException& e) {
        ReportFatalError("Error processing passlet: " + CaughtErrorText(e, 255));
    } catch (...) {
        ReportFatalError("Unknown error processing passlet.");
    }
    return false;
}

bool CCastwellApp::PollCard() {
    // A result other than 0 means there is no card to handle, and polling goes on.
    if (CardCalls().PLIsCardInserted(&m_cardReader) != 0)
        return true;
    // A card that cannot be read is given back without the error screen, so it can be put in
    // again.
    if (!ReadCard(m_card)) {
        ReleaseCard();
        return true;
    }
    // The administrator bit is tested before the voter bit: a card of type 0x05, which has both,
    // goes to the PIN dialog. Administrator cards are taken with the polls closed too, while a
    // voter's card is then given back.
    if (m_card.Type & CCardInfo::kAdministrator)
        RunPinDialog();
    else if (m_viewState == kPollsOpen)
        RouteVoterCard();
    else
        ReleaseCard();
    return true;
}

void CCastwellApp::RunPinDialog() {
    // Starts at the failure value, so a dialog that throws is told apart from one that was
    // answered or cancelled.
    int result = -1;
    try {
        CModalScope modal;
        result = m_pinDialog(m_frame.get(), m_card.PIN);
    } catch (...) {
        // The dialog could not be built: it did not run, which is reported below.
        result = -1;
    }
    if (result == IDOK) {
        SetViewState(kAdministrator);
    } else if (result == IDCANCEL) {
        // A cancelled dialog is not a fatal error: the text is kept in m_lastError, and the
        // terminal stays on its present screen.
        m_lastError = "Error authenticating admin ID - " + m_card.ID;
        m_ejectPending = 1;
    } else {
        m_lastError = "Error displaying PIN dialog.";
        ReportFatalError(m_lastError);
    }
}

void CCastwellApp::RouteVoterCard() {
    // The lookup also sets m_ballotId, the ballot CBallotView later builds. It is skipped for a
    // card without the voter bit.
    if (!(m_card.Type & CCardInfo::kVoter) || !FindBallotForCard()) {
        ReleaseCard();
        return;
    }
    // Comes before the first voter screen. True means the card is out already, so nothing more may
    // be done with it here.
    if (GiveBackWhileNoBallotCanBeStored())
        return;
    // The first condition that holds picks the screen. With two languages the language screen
    // comes up even for an audio card in an open primary; with one language and no party to
    // choose, the audio bit decides between the audio ballot and the instructions.
    if (ElectionLanguageCount() != 1) {
        SetViewState(kLanguageChoice);
    } else if (VoterChoosesParty()) {
        SetViewState(kPartyChoice);
    } else if (m_card.Type & CCardInfo::kAudio) {
        RunAudioBallot();
    } else {
        SetViewState(kInstructions);
    }
}

CBallotStorageCheck::Finding CCastwellApp::CheckBallotStorage() const {
    if (!m_document)
        ThrowInternalError();
    // Made afresh for each call from the document's present folders, so a medium that was
    // exchanged or has filled up since the last card is noticed.
    return CBallotStorageCheck(m_document->GetMediaFolder(), m_document->GetElectionFolder()).Check();
}

// True when the card was given back, false when the voter can go on. A passing check also takes
// down the notice left by an earlier voter's card.
bool CCastwellApp::GiveBackWhileNoBallotCanBeStored() {
    const CBallotStorageCheck::Finding finding = CheckBallotStorage();
    if (finding.Ok()) {
        ClearStorageNotice();
        return false;
    }
    // The card goes back before anything is written to it: a voter whose
    // ballot could not be stored would otherwise lose the card for nothing.
    m_storageNotice = "This Castwell cannot store ballots: " + finding.Reason() +
                      ". Your card was given back unchanged. Please See a PollWorker.";
    LogAppError("Voter's card given back: " + finding.Details());
    SetViewState(kPollsOpen);  // the polls-open screen again, with the words
    // Comes after the view change on purpose: if the eject fails, the error screen must be the
    // last one set and not be covered by the polls-open screen.
    ReleaseCard();
    return true;
}

void CCastwellApp::RunAudioBallot() {
    CModalScope modal;
    m_audioBallot(m_document.get());
}

int CCastwellApp::ElectionLanguageCount() const {
    CElectionInfo* info = m_document ? m_document->GetElectionInfo() : nullptr;
    if (!info)
        ThrowInternalError();
    return info->GetLanguageCount();
}

bool CCastwellApp::ElectionIsOpenPrimary() const {
    CElectionInfo* info = m_document ? m_document->GetElectionInfo() : nullptr;
    if (!info)
        ThrowInternalError();
    return info->IsOpenPrimary();
}

bool CCastwellApp::VoterChoosesParty() const {
    // The database is searched for party ballots just when the election is an open primary.
    return ElectionIsOpenPrimary() && HasPartyBallots();
}

bool CCastwellApp::HasPartyBallots() const {
    if (!m_document || !m_document->GetDatabase() || !m_document->GetElectionInfo())
        ThrowInternalError();
    // What the party screen would offer.
    CBallotWithAffTextSet set(m_document->GetDatabase());
    const std::vector<CBallotWithAffTextSet::PartyBallot> ballots =
        set.ReadPartyBallots(m_card.Level1, m_card.Level2, m_card.Level3, m_card.LanguageId,
                             m_document->GetElectionInfo()->GetDefaultLanguageId());
    // Entries with GPEntityID 0 do not count as a choice: ids 0 and 0 give false, 0 and 7 give
    // true, and an empty list gives false.
    return std::any_of(ballots.begin(), ballots.end(),
                       [](const CBallotWithAffTextSet::PartyBallot& ballot) { return ballot.GPEntityID != 0; });
}

void CCastwellApp::RedrawActiveView() {
    // repaint() draws at once. ReadCard() needs that, because the event loop does not run while it
    // waits for the card.
    if (m_frame && m_frame->GetActiveView())
        m_frame->GetActiveView()->repaint();
}

// Reads the card into the record given and shows the reading state on the active view meanwhile.
// The caller must go by the return value: if the registration data cannot be read, the result is
// false although the other fields are already filled.
bool CCastwellApp::ReadCard(CCardInfo& card) {
    const std::int32_t code = CardAccessCode();
    m_readingCard = 1;
    RedrawActiveView();
    // Cleared before the read, so a failed one cannot leave the last voter's data behind.
    // LanguageId survives the reset.
    card.ResetCard();
    std::int32_t type = 0, reserved = -1, party = -1, level1 = -1, level2 = -1, level3 = -1;
    // One byte longer than the texts they hold, 4 characters of PIN and 12 of ID. The last byte is
    // set to zero after the call, so both end as strings even when the card fills them completely.
    char pin[5] = {};
    char id[13] = {};
    std::uint8_t accessLevel = 0;
    std::int32_t result = CardCalls().GetCardInfo(&m_cardReader, code, &type, pin, &accessLevel, id, &reserved,
                                                  &party, &level1, &level2, &level3, m_frame.get());
    pin[4] = '\0';
    id[12] = '\0';
    if (result == 0) {
        card.Type = type;
        card.ID = id;
        card.IDNumber = CardIdNumber(card.ID);
        card.PIN = pin;
        card.reserved = reserved;
        card.Level1 = level1;
        card.Level2 = level2;
        card.Level3 = level3;
        card.Party = party;
        // A second read, made for challenged voters alone; for other cards RegText stays empty
        // after the reset.
        if (type & CCardInfo::kChallenged) {
            char last[33] = {}, first[33] = {}, middle[2] = {}, born[5] = {}, street[65] = {}, city[33] = {},
                 state[3] = {}, zip[6] = {};
            result = CardCalls().GetRegInfo(&m_cardReader, code, last, first, middle, born, street, city, state, zip,
                                            m_frame.get());
            if (result == 0) {
                CTokenArchive archive;
                // The order of this list is the order of the tokens in RegText, so code that reads
                // the text depends on it.
                for (char* field : {last, first, middle, born, street, city, state, zip})
                    archive.WriteString(field);
                card.RegText = archive.GetText();
            }
        }
    }
    m_readingCard = 0;
    RedrawActiveView();
    return result == 0;
}

void CCastwellApp::ReleaseCard() {
    // Taken back before the eject, so OnIdle() does not eject again on its next pass for the same
    // request.
    m_ejectPending = 0;
    m_readingCard = 0;
    if (CardCalls().EjectCard(&m_cardReader) != 0) {
        m_lastError = "Error ejecting passlet.";
        ReportFatalError(m_lastError);
    }
    if (CardCalls().PLIsCardClear(&m_cardReader) != 0) {
        m_lastError = "Error clearing passlet.";
        ReportFatalError(m_lastError);
    }
}

bool CCastwellApp::FindBallotForCard() {
    if (!m_document)
        ThrowInternalError();
    // -1 is what ResetCard() and ReadCard() start with, so a card that named no first or second
    // level has no ballot to look for. Level3 and Party may be -1 and are passed to the lookup as
    // they are.
    if (m_card.Level1 == -1 || m_card.Level2 == -1)
        return false;
    return LookUpBallot(m_card.Level1, m_card.Level2, m_card.Level3, m_card.Party, m_ballotId);
}

// Takes the ballot of the first row that matches. ballot is written on a match alone; on false it
// keeps its old value, so callers must test the result before using it.
bool CCastwellApp::LookUpBallot(int level1, int level2, int level3, int party, int& ballot) {
    if (!m_document->GetDatabase())
        ThrowInternalError();
    CBallotBoundariesSet boundaries(m_document->GetDatabase());
    boundaries.OpenForBoundary(level1, level2, level3, party);
    // Tested before the column is read, since an empty result has no current row.
    const bool found = !boundaries.IsEOF();
    if (found)
        ballot = boundaries.m_BallotID;
    boundaries.Close();
    return found;
}

// ---------------------------------------------------------------------------
// Protected counter

DWORD CCastwellApp::IncrementProtectedCounter() {
    ScopedKey terminal;
    // Opened before the counter is touched, so a key that cannot be opened leaves the count in
    // memory as it was.
    LONG result = RegOpenKeyEx(HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\" + kTerminalSubKey, KEY_SET_VALUE,
                               &terminal.key);
    if (result == ERROR_SUCCESS) {
        // Never back to 0: a counter at its limit stays there.
        if (m_protCounter < UINT32_MAX)
            ++m_protCounter;
        std::uint8_t bytes[4];
        // Copies the four bytes in the machine's own order, the form in which the value is handed
        // to the settings store.
        std::memcpy(bytes, &m_protCounter, sizeof(bytes));
        result = RegSetValueEx(terminal.key, "ProtCounter", REG_DWORD, bytes, sizeof(bytes));
    }
    if (result != ERROR_SUCCESS) {
        m_lastError = "Error incrementing the protected counter #" + std::to_string(result);
        ReportFatalError(m_lastError);
    }
    // The count is returned after a failure too. A failure shows in the view state, which is then
    // kError, and not in this value.
    return GetProtectedCount();
}
