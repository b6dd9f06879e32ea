#pragma once
// The totals report as the roll printer prints it: lines of at most 24
// characters, built from the totals of the results files just accumulated
// into the totals tables of an election database. Before the polls open every
// counter is zero and the heading says so (the zero report); afterwards the
// report lists every race of the chosen boundary with its counters and the
// votes of each choice, then the certification text and signature lines.
//
// Texts from the election (descriptions, names, write-ins) are taken as they
// are, never as patterns; bytes below 0x20 and 0x7F in a line become blanks,
// so no text can send control codes to the printer.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "election/TotalsSummary.h"

class CDaoDatabase;

// The roll printer's width.
constexpr std::size_t kReportWidth = 24;

// Which part of the election the report covers and how much it says.
struct CReportOptions {
    std::int32_t level1 = -1;  // -1: "All"
    std::int32_t level2 = -1;
    std::int32_t level3 = -1;
    std::string level1Name = "All";
    std::string level2Name = "All";
    std::string level3Name = "All";
    bool longReport = false;
    bool includeWriteInNames = false;
};

// What the report says about the machine that prints it.
struct CReportContext {
    std::uint32_t fileVersionMS = 0;  // "Pelimar Release: high.low"
    std::time_t now = 0;              // the report time, shown in local time
    bool checkInStation = false;      // adds the vote centre and machine lines
    std::int32_t counterBatchId = -1; // the document header's, for "Machine:"
};

class CReportLines {
public:
    // Adds text as lines of at most 24 characters: a CR LF within the next 26
    // characters ends a line; otherwise a line ends before the last blank of
    // the next 25 characters (the blank is dropped), or after 24 characters
    // when there is none. An empty text adds one empty line.
    void AddWrapped(const std::string& text);
    const std::vector<std::string>& Lines() const { return m_lines; }
    std::vector<std::string> Take() { return std::move(m_lines); }

private:
    void AddLine(std::string line);
    std::vector<std::string> m_lines;
};

// A counter's line: the label followed by the count, the label's end cut
// where the two would pass the width, so the count keeps all its digits on
// the line and ends in the last column.
std::string CounterLine(std::string label, const std::string& count);

// A choice's line: the name cut or filled so that the vote count, with all
// its digits (at least four columns), ends in the last column.
std::string CandidateLine(const std::string& name, long votes);

// The local time as "%a %b %d %H:%M:%S %Y" with the C locale's names.
std::string ReportTimeText(std::time_t now);

// The levels of the options.
inline CReportLevels LevelsOf(const CReportOptions& options) {
    return CReportLevels{options.level1, options.level2, options.level3};
}

// Builds the whole report: the counts from totals (what the totals tables
// say for the options' levels, as the results accumulation that wrote them
// sums them), the election, its races and their choices from database. No
// [Election] row, or a race whose MaxSelections is below 1, raises the
// internal error.
std::vector<std::string> BuildTotalsReport(CDaoDatabase& database, const CTotalsSummary& totals,
                                           const CReportOptions& options, const CReportContext& context);
