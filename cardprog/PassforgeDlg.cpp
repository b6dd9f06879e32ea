/*
 * Issues cards from timer and button handlers that share the settings, the card data and the
 * reader slot. StartSession fills these in order, because the settings supply both the reader's
 * port and the data file's path. Each handler stops the timer, sets the status, runs its modal
 * dialog and ends in StartWaiting, which alone arms the timer; the exception is a failed restart
 * after Setup, which closes the window. Failures travel as CException: the start loop turns them
 * into an offer to run setup, the handlers report them and go on polling.
 */
#include "cardprog/PassforgeDlg.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cardlib/client/CardCalls.h"
#include "cardprog/PassforgeReport.h"
#include "cardprog/PassforgeSetupDlg.h"
#include "cardprog/PassletEntryDialog.h"
#include "cardprog/WaitBox.h"
#include "cardprog/data/RegistrationFile.h"
#include "election/util/APPException.h"
#include "platform/FileException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

const CDialogTemplate& MainTemplate() {
    using Kind = CDialogTemplate::Kind;
    using D = CPassforgeDlg;
    // Built on first use and then shared. Items numbered -1 are captions that no code looks up.
    static const CDialogTemplate dialog(
        280, 112, "MS Sans Serif", 8,
        {{-1, Kind::Text, "Election Date", 7, 7, 80, 8},
         {D::IDC_ELECTION_DATE, Kind::Text, "", 7, 17, 80, 10},
         {-1, Kind::Text, "Election Title", 95, 7, 120, 8},
         {D::IDC_ELECTION_TITLE, Kind::Text, "", 95, 17, 178, 20},
         {-1, Kind::Text, "Status", 7, 44, 80, 8},
         {D::IDC_STATUS, Kind::Text, "", 7, 54, 266, 20},
         {D::IDC_SETUP, Kind::PushButton, "&Setup", 7, 91, 50, 14},
         {D::IDC_MANUAL, Kind::PushButton, "&Manual", 115, 91, 50, 14},
         {IDCANCEL, Kind::PushButton, "&Exit", 223, 91, 50, 14}},
        true, "Passforge");
    return dialog;
}

// The application icon: a card with its contact pad.
QIcon PassforgeIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0, 96, 160));
    painter.drawRoundedRect(2, 7, 27, 18, 3, 3);
    painter.setBrush(QColor(224, 192, 64));
    painter.drawRect(6, 12, 7, 6);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// The card data file read whole. It is host input: only a regular file is
// read, and never through a blocking open.
std::string ReadDataFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang the program. O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        CFileException::ThrowErrno(errno, path);
    struct stat status {};
    // Checks the open descriptor, not the path, so the file tested is the file read. A directory
    // can be opened read-only and is turned away here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        CFileException::Throw(CFileException::accessDenied, EACCES, path);
    }
    std::string text;
    char buffer[8192];
    // One read may return less than asked, so only 0 means the end: 20000 bytes can arrive as
    // 8192, 8192 and 3616, then 0. A read interrupted by a signal is repeated.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first because close() may overwrite errno.
            const int error = errno;
            ::close(fd);
            CFileException::ThrowErrno(error, path);
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

CPassforgeDlg::CPassforgeDlg(QWidget* parent) : QDialog(parent) {
    MainTemplate().Build(this);
    setWindowIcon(PassforgeIcon());
    // The unchecked casts here and below rely on the template's kinds: Text must build a QLabel
    // and PushButton a QPushButton.
    m_date = static_cast<QLabel*>(GetDlgItem(this, IDC_ELECTION_DATE));
    m_title = static_cast<QLabel*>(GetDlgItem(this, IDC_ELECTION_TITLE));
    m_status = static_cast<QLabel*>(GetDlgItem(this, IDC_STATUS));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_MANUAL)), &QPushButton::clicked, this,
            [this] { OnManual(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_SETUP)), &QPushButton::clicked, this,
            [this] { OnSetup(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            &QDialog::reject);
}

CPassforgeDlg::~CPassforgeDlg() {
    m_timer.stop();
    // Covers a window that was never shown and so got no close event. After closeEvent the slot is
    // 0 and this does nothing.
    CloseReader();
}

bool CPassforgeDlg::OnInitDialog() {
    if (!StartSession())
        return false;
    ShowElection();
    StartWaiting();
    return true;
}

bool CPassforgeDlg::StartSession() {
    // Each pass starts again from the stored settings, so whatever setup just saved takes effect.
    // Only a full pass returns true; cancelling either the message or the setup dialog returns
    // false.
    for (;;) {
        std::string error;
        try {
            LoadSettings();
            const int port = m_settings.PortIndex();
            // A retry or a restart from Setup may still hold a reader. Closing it first keeps its
            // handle from being overwritten and frees the port, which may be the same one.
            CloseReader();
            if (CardCalls().OpenVekHandler(&m_hReader, port) != 0) {
                // Keeps CloseReader from closing a handle that never opened.
                m_hReader = 0;
                throw CAPPException("Failed to open card reader");
            }
            LoadDataFile();
            return true;
        } catch (const CException& e) {
            char text[1024] = {};
            e.GetErrorMessage(text, sizeof text);
            error = text;
        }
        const std::string text = "The following error was encountered:\n" + error +
                                 "\nPress Okay to run Setup and try again\nor Cancel to exit";
        if (PlatformMessageBox(text, kPassforgeCaption, MB_OKCANCEL) != IDOK)
            return false;
        if (RunSetupDialog() != IDOK)
            return false;
    }
}

void CPassforgeDlg::LoadSettings() {
    m_settings = CPassforgeSettings::Defaults();
    // The setup result is ignored on purpose: LoadRequired decides next whether the settings will
    // do, and its exception leads to StartSession's message.
    if (CPassforgeSettings::CreateKeyIfMissing())
        RunSetupDialog();
    m_settings.LoadRequired();
}

void CPassforgeDlg::LoadDataFile() {
    CWaitBox wait;
    // The box is local to this method, so it is destroyed before StartSession reports a load
    // failure.
    wait.ShowText("Loading data file. Please wait...", nullptr);
    std::istringstream in(ReadDataFile(m_settings.m_dataFile));
    m_data.Load(in);
}

void CPassforgeDlg::OnTimer() {
    // A one-shot timer has already stopped when it fires; this matters when the method is called
    // directly.
    m_timer.stop();
    SetStatus("Checking for file " + m_settings.m_vrDataFile);
    try {
        CRegistrationFile file;
        if (file.Read(m_settings.m_vrDataFile)) {
            const CRegistrationRequest& request = file.Request();
            // Noted before showNormal() clears the state, so the window can be minimised again
            // afterwards.
            const bool minimised = isMinimized();
            showNormal();
            raise();
            activateWindow();
            // The request is done when its card was written or the worker
            // cancelled it; after a reader or card failure it stays for the
            // next poll, so it is not lost.
            bool done = false;
            // The inner try lets a failed entry still restore the minimised window, with done left
            // false so the file is kept.
            try {
                CPassletEntryDialog entry(this);
                const int result = entry.Run(request.m_precinctKey, request.m_secondPrecinctKey,
                                             request.m_partyKey, false);
                done = entry.CardWritten() || result == QDialog::Rejected;
            } catch (const CException& e) {
                ReportException(e);
            }
            if (minimised)
                showMinimized();
            if (done)
                file.DeleteIfUnchanged();
        }
    } catch (const CException& e) {
        ReportException(e);
    }
    // Reached after a reported CException too; otherwise one bad file would end the polling.
    StartWaiting();
}

void CPassforgeDlg::OnManual() {
    m_timer.stop();
    SetStatus("Manual Entry");
    try {
        CPassletEntryDialog entry(this);
        entry.Run({}, {}, {}, true);
    } catch (const CException& e) {
        ReportException(e);
    }
    StartWaiting();
}

void CPassforgeDlg::OnSetup() {
    m_timer.stop();
    SetStatus("Running setup");
    // Cancel skips the restart, so the open reader and the loaded data stay in use.
    if (RunSetupDialog() == IDOK) {
        if (!StartSession()) {
            // Returns without StartWaiting, so no poll starts while the window closes.
            // InitInstance still returns 0.
            done(-1);
            return;
        }
        // The data file may name another election now.
        ShowElection();
    }
    StartWaiting();
}

std::string CPassforgeDlg::StatusText() const {
    return WidgetTextToAnsi(m_status->text());
}

void CPassforgeDlg::closeEvent(QCloseEvent* event) {
    m_timer.stop();
    CloseReader();
    QDialog::closeEvent(event);
}

int CPassforgeDlg::RunSetupDialog() {
    try {
        // During the first start this window is not visible yet, so setup opens without a parent.
        CPassforgeSetupDlg setup(isVisible() ? this : nullptr);
        return setup.DoModal();
    } catch (const CException& e) {
        ReportException(e);
        return IDCANCEL;
    }
}

void CPassforgeDlg::ShowElection() {
    m_date->setText(AnsiToQString(m_data.m_electionDate));
    m_title->setText(AnsiToQString(m_data.m_electionTitle));
}

void CPassforgeDlg::SetStatus(const std::string& status) {
    m_status->setText(AnsiToQString(status));
    // Painted at once because the handlers go straight on to work or a dialog before control
    // returns to the event loop.
    if (isVisible())
        m_status->repaint();
}

void CPassforgeDlg::StartWaiting() {
    SetStatus("Waiting for file " + m_settings.m_vrDataFile);
    // The interval is read here, so a SetPollInterval call takes effect from the next wait.
    m_timer.start(m_pollInterval);
}

void CPassforgeDlg::CloseReader() {
    if (m_hReader != 0)
        CardCalls().CloseVekHandler(&m_hReader);
    // Cleared whatever the close call returned, so a second call is harmless.
    m_hReader = 0;
}
