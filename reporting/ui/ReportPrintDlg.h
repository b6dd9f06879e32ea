#pragma once
// Prints the totals or zero report (dialog 505, "Reporting"). The worker
// opens its own connection to the election database, accumulates the
// election folder's results files into the totals tables, builds the lines
// and prints them: straight to the printer port when the reverse print order
// is set or the port is a file, otherwise through the system's printing.
//
// "Results report printed" goes to the audit log only once every line was
// output: a port that does not open, a failed write, an abort or a cancelled
// print dialog leave no entry, and neither does an accumulation the official
// stopped after a failed file (which prints nothing, so that no zero report
// can come out after the polls closed).

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "election/ui/ProgressBarDlg.h"
#include "reporting/TotalsReport.h"

class CElectionDoc;
class QPrinter;

class CReportPrintDlg : public CProgressBarDlg {
public:
    explicit CReportPrintDlg(std::string caption = "Reporting", QWidget* parent = nullptr);
    ~CReportPrintDlg() override;

    // Takes the document, printer port, print order and report options, then
    // runs the dialog modally; IDOK or IDCANCEL.
    int Start(CElectionDoc* document, const std::string& printerPort, bool printReverse,
              const CReportOptions& options);

    // Draws the lines on printer, as many per page as fit (at least one), in
    // Liberation Mono. False when the printer does not open.
    bool PrintToDC(QPrinter& printer);

    // For tests and the demo: the report time and the program's version, and
    // the printer the system's printing uses in place of the default printer
    // or the print dialog's choice.
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    void SetFileVersionMS(std::uint32_t versionMS) { m_versionMS = versionMS; m_versionSet = true; }
    void SetPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory) { m_printerFactory = std::move(factory); }

    const std::vector<std::string>& Lines() const { return m_lines; }
    // True once every line went out and the audit entry was written.
    bool Printed() const { return m_printed; }

    static constexpr const char* kOpenFailed = "Failed to open printer device";
    static constexpr const char* kWriteFailed = "Failed writing to printer device";
    static constexpr const char* kAuditText = "Results report printed";

protected:
    void Run() override;

private:
    // False when the official stopped the accumulation.
    bool BuildLines();
    // True when every line reached the port.
    bool PrintToPort();
    // True when every line reached the printer; false when cancelled or failed.
    bool PrintThroughSystem();
    std::unique_ptr<QPrinter> ChoosePrinter();

    CElectionDoc* m_document = nullptr;
    std::string m_port;
    bool m_printReverse = false;
    CReportOptions m_options;
    std::vector<std::string> m_lines;
    std::function<std::time_t()> m_clock;
    std::uint32_t m_versionMS = 0;
    bool m_versionSet = false;
    std::function<std::unique_ptr<QPrinter>()> m_printerFactory;
    bool m_printed = false;
};
