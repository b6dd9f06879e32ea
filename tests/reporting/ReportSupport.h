#pragma once
// Running the report dialog in tests, reading what it left, and comparing
// with the golden reports under tests/reporting/golden/.

#include <string>
#include <vector>

#include "ReportFixture.h"
#include "reporting/ui/ReportPrintDlg.h"

namespace reporttest {

struct PrintOutcome {
    int result = 0;
    bool printed = false;
    std::vector<std::string> lines;
};

// Prints through the dialog with the fixed clock and version.
PrintOutcome PrintReport(OpenElection& e, const std::string& port, bool reverse, const CReportOptions& options,
                         const std::function<void(CReportPrintDlg&)>& setup = {});

// The texts of the election's audit entries, without their times.
std::vector<std::string> AuditTexts(CElectionDoc& doc);

// Lines with CR LF after each.
std::string JoinCrLf(const std::vector<std::string>& lines);

// Compares bytes with golden/<name>; MARVESSA_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& bytes);

// The report's lines for the choices of each race, as the test expects them
// from its own count: race sequence to the lines that follow its header.
std::map<int, std::vector<std::string>> ExpectedChoiceLines(OpenElection& e, const Tally& tally);
// The same taken from a short report's lines.
std::map<int, std::vector<std::string>> ReportedChoiceLines(OpenElection& e, const std::vector<std::string>& lines);

}  // namespace reporttest
