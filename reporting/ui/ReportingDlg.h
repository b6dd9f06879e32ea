#pragma once
// The reporting dialog (502, "Castwell Reporting"): the official chooses the
// boundary the totals report covers (a level-1 district, a precinct below it,
// a block below that, or "All"), the long form and the write-in names, and
// prints the report (CReportPrintDlg). Both the terminal's administrator
// screen and the check-in station open it with their printer settings.

#include <QDialog>
#include <functional>
#include <string>

#include "reporting/TotalsReport.h"

class CElectionDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CReportingDlg : public QDialog {
public:
    enum : int {
        IDC_LEVEL1_CAPTION = 2001,
        IDC_LEVEL2_CAPTION = 2002,
        IDC_LEVEL3_CAPTION = 2004,
        IDC_LEVEL1 = 2005,
        IDC_LEVEL3 = 2006,
        IDC_LEVEL2 = 2007,
        IDC_PRINT_TOTALS = 2010,
        IDC_LONG_REPORT = 2016,
        IDC_WRITE_IN_NAMES = 2031,
    };

    // How the report is printed; by default the report's progress dialog.
    using ReportRunner = std::function<int(CElectionDoc* document, const std::string& printerPort,
                                           bool printReverse, const CReportOptions& options)>;

    CReportingDlg(CElectionDoc* document, std::string printerPort, bool printReverse);

    void SetReportRunner(ReportRunner runner) { m_runner = std::move(runner); }

    // Fills the combos and names the button; called when the dialog is built.
    void OnInitDialog();
    void FillLevel1();
    void FillLevel2();
    void FillLevel3();
    // Takes the choice and prints; the dialog stays open.
    void OnPrintTotals();

    int DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

private:
    // Shows and enables a combo (and its caption) with two or more entries.
    void ShowLevel(QComboBox* combo, QLabel* caption);
    static std::int32_t SelectedId(const QComboBox* combo);

    CElectionDoc* m_document;
    std::string m_port;
    bool m_printReverse;
    ReportRunner m_runner;
    QComboBox* m_level1;
    QComboBox* m_level2;
    QComboBox* m_level3;
    QLabel* m_level1Caption;
    QLabel* m_level2Caption;
    QLabel* m_level3Caption;
    QCheckBox* m_longReport;
    QCheckBox* m_writeInNames;
    QPushButton* m_print;
};
