/*
 * Produces the totals report on a worker thread and prints it, to a printer port or through Qt.
 * Run first has BuildLines accumulate the results and fill m_lines, then hands those lines to one
 * of the two print paths, and writes the audit entry last. A step that returns false ends the
 * dialog as cancelled. Message boxes, questions and the print dialog are passed to the GUI thread,
 * since the worker may not touch widgets.
 */
#include "reporting/ui/ReportPrintDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "election/ElectionConnection.h"
#include "election/ResultsAccumulator.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/AppVersion.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/MessageBox.h"
#include "platform/PrinterPort.h"
#include "platform/Registry.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/GuiThreadCall.h"

namespace {

constexpr const char* kProductKey = "Software\\Quorvane\\Marvessa";

void ShowMessage(const std::string& text) {
    // The worker waits here until the box is closed.
    CallOnGuiThread([&] { return PlatformMessageBox(text, "Reporting", MB_OK | MB_ICONWARNING); });
}

// The "DefaultPrinter" switch: 1 prints on the default printer without asking.
// A missing value is created as 0, so the print dialog shows every time; -1
// when the settings cannot be opened (nothing is printed then).
int DefaultPrinterSwitch() {
    HKEY key = nullptr;
    // Full access is asked for because a missing value is written below, not just read.
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return -1;
    std::uint8_t value[4] = {};
    DWORD type = 0, size = sizeof value;
    // Only the first byte counts and the type is not checked, so a single byte 1 and a four-byte
    // little-endian 1 both give 1.
    if (RegQueryValueEx(key, "DefaultPrinter", &type, value, &size) != ERROR_SUCCESS || size < 1) {
        value[0] = 0;
        RegSetValueEx(key, "DefaultPrinter", REG_BINARY, value, 1);
    }
    RegCloseKey(key);
    return value[0];
}

}  // namespace

CReportPrintDlg::CReportPrintDlg(std::string caption, QWidget* parent) : CProgressBarDlg(std::move(caption), parent) {}

CReportPrintDlg::~CReportPrintDlg() {
    // The worker uses this object's members, so it must have finished before they are destroyed;
    // the base class destructor would run too late for that.
    JoinWorker();
}

// Everything Run reads is stored before the dialog starts.
int CReportPrintDlg::Start(CElectionDoc* document, const std::string& printerPort, bool printReverse,
                           const CReportOptions& options) {
    m_document = document;
    m_port = printerPort;
    m_printReverse = printReverse;
    m_options = options;
    return DoModal();
}

void CReportPrintDlg::Run() {
    // Results of an earlier run are cleared, so Printed and Lines cannot report them after a
    // cancelled one.
    m_printed = false;
    m_lines.clear();
    if (!BuildLines()) {
        EndWithCancel();
        return;
    }
    const bool complete = PrintsToPrinterPort(m_port, m_printReverse) ? PrintToPort() : PrintThroughSystem();
    if (!complete) {
        EndWithCancel();
        return;
    }
    m_document->WriteAudit(kAuditText);
    m_printed = true;
}

bool CReportPrintDlg::BuildLines() {
    m_status1 = "Accumulating";
    RefreshStatus();
    const std::string folder = m_document->GetElectionFolder();
    CElectionConnection connection(folder);
    CDaoDatabase& database = connection.Database();

    // The accumulator calls back when it needs an answer from the official; the question runs on
    // the GUI thread and the worker blocks until the answer is returned.
    CResultsAccumulator accumulator(database, m_document->GetElectionHeader(), folder,
                                    [this](const std::string& text, int mode) {
                                        return CallOnGuiThread([&] { return m_document->Ask(text, mode); });
                                    });
    // Leaves before any line is built, so m_lines stays empty and Run prints nothing.
    if (!accumulator.Accumulate())
        return false;

    CReportContext context;
    if (m_versionSet) {
        context.fileVersionMS = m_versionMS;
    } else {
        CAppVersion version;
        ReadAppVersion(version);
        context.fileVersionMS = version.fixedInfo.dwFileVersionMS;
    }
    context.now = m_clock ? m_clock() : std::time(nullptr);
    context.checkInStation = IsCheckInStation();
    context.counterBatchId = m_document->GetElectionHeader().CounterBatchId;
    // Needs the open connection, because the report reads the database again; it is closed only
    // afterwards.
    m_lines = BuildTotalsReport(database, accumulator.Summary(LevelsOf(m_options)), m_options, context);
    connection.Close();
    m_status1 = "Printing";
    RefreshStatus();
    return true;
}

bool CReportPrintDlg::PrintToPort() {
    CPrinterPort port;
    if (!port.Open(m_port)) {
        ShowMessage(kOpenFailed);
        return false;
    }
    const std::size_t count = m_lines.size();
    SetProgressRange(static_cast<int>(count));
    bool complete = true;
    // n counts the lines sent and drives the progress bar, while PrintedLineIndex picks the line
    // for that turn. An abort is noticed between lines, not within one.
    for (std::size_t n = 0; n < count; ++n) {
        if (IsAborted()) {
            complete = false;
            break;
        }
        SetProgressPos(static_cast<int>(n));
        if (!port.WriteLine(m_lines[PrintedLineIndex(n, count, m_printReverse)])) {
            ShowMessage(kWriteFailed);
            complete = false;
            break;
        }
    }
    // Close stands first so that the port is closed after an abort or failed write too. A failing
    // close spoils an otherwise complete print, but adds no second message when printing had
    // already stopped.
    if (!port.Close() && complete) {
        ShowMessage(kWriteFailed);
        complete = false;
    }
    return complete;
}

// A null result means that nothing is to be printed: the settings could not be opened or the
// official cancelled the print dialog.
std::unique_ptr<QPrinter> CReportPrintDlg::ChoosePrinter() {
    if (m_printerFactory)
        return m_printerFactory();
    const int choice = DefaultPrinterSwitch();
    if (choice < 0)
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (choice == 1)
        return printer;
    const bool accepted = CallOnGuiThread([&] {
        QPrintDialog dialog(printer.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        return dialog.exec() == QDialog::Accepted;
    });
    return accepted ? std::move(printer) : nullptr;
}

bool CReportPrintDlg::PrintThroughSystem() {
    std::unique_ptr<QPrinter> printer = ChoosePrinter();
    // No printer was chosen, so the run ends without an error message.
    if (!printer)
        return false;
    if (!PrintToDC(*printer)) {
        ShowMessage(kOpenFailed);
        return false;
    }
    return true;
}

bool CReportPrintDlg::PrintToDC(QPrinter& printer) {
    printer.setDocName("Marvessa Report");
    QFont font("Liberation Mono", 10);
    font.setStyleHint(QFont::Monospace);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setFont(font);
    // Measured against the printer, not the screen, so that heights are in the same pixels as the
    // printable area.
    const QFontMetrics metrics(painter.font(), &printer);
    const int lineHeight = std::max(1, metrics.height() + metrics.leading());
    const int printable = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    // A printable height of 6600 with lines of 100 gives 66 lines a page, so 150 lines start pages
    // at 0, 66 and 132. The minimum of 1 keeps the loop advancing when not even one line fits.
    const int perPage = std::max(1, printable / lineHeight);
    const int count = static_cast<int>(m_lines.size());
    SetProgressRange(count);
    for (int first = 0; first < count; first += perPage) {
        // The painter starts on the first page, so a new one is requested only from the second on.
        if (first > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        for (int i = first; i < std::min(count, first + perPage); ++i) {
            SetProgressPos(i);
            painter.drawText(0, (i - first) * lineHeight + metrics.ascent(), AnsiToQString(m_lines[i]));
        }
    }
    return painter.end();
}
