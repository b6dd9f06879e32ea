#pragma once
// Results accumulation: adds the ballots of the election folder's results
// files into the totals tables of the election database. Every run starts from
// cleared tables, so the tables show the results files as they were at the
// last complete run, and a stopped run leaves them at zero.
//
// A write-in counts as one choice of its issue however many lines its text
// has; its lines are kept together, in order, in one [WriteIn] row.
//
// Per issue of a counted ballot (read as BallotChoices.h says): no choice is
// a blank; up to MaxSelections choices give their votes, their write-in rows
// and the missing choices as undervotes; more choices than MaxSelections
// (marks plus write-ins) give one overvote and nothing else. The ballot
// counts as cast in every case.
//
// A run keeps its counts in flat arrays laid out from the ballot styles it
// loads (RunTotals.h) and writes only the rows whose counters change. On the
// terminal, a second thread reads the totals tables' rows (TotalsRows.h) on
// the run's connection while this one reads the results files, which touch
// no database; the rows stand only if no other connection has written since.
// The totals report takes its counts from the run (Summary), not from the
// tables read back.

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "election/BallotChoices.h"
#include "election/BallotStyleLayouts.h"
#include "election/BallotRecord.h"
#include "election/ElectionHeader.h"
#include "election/ResultsData.h"
#include "election/RunTotals.h"
#include "election/TotalsRows.h"
#include "election/TotalsSummary.h"

class CDaoDatabase;

// Rebuild the information maps from the database, sized for loading.
void LoadIssueInfoMap(CIssueInfoMap& map, CDaoDatabase& database);
void LoadBallotIssuesMap(CBallotIssuesMap& map, CDaoDatabase& database);

class CResultsAccumulator {
public:
    // How the official is asked whether to go on after a failed file: the
    // touch message dialog with its mode; returns the button's result. Without
    // one, the platform's message box asks.
    using Prompt = std::function<int(const std::string& text, int mode)>;

    // The database stays the caller's; the header is the election's identity
    // every results file must carry; the folder ends with '/'.
    CResultsAccumulator(CDaoDatabase& database, const CElectionHeader& header, std::string electionFolder,
                        Prompt prompt = {});

    // Zeroes the totals tables (the check-in station empties them) in one
    // transaction; any failure rolls it back and is thrown.
    void ClearTotals();
    // The whole run: clear, load, add every "*.brs" of the election folder (in
    // name order), write. Returns false when the official stopped the run
    // after a failed file; the tables then stay cleared.
    bool Accumulate();
    // Rebuilds the ballot-issues and issue-information maps from the
    // database, and the ballot styles' layouts from them, as a run does
    // before reading any file.
    void LoadMaps();
    // Adds the uncounted-flag-free ballots of one results file of the election
    // folder to the run's counts.
    void AccumulateFile(const std::string& name);
    // Adds one ballot to the run's counts, whole or not at all. A BallotID
    // without issues throws "Ballot %d does not exits"; a ballot that does
    // not fit its issues (CBallotChoices) raises the internal error.
    void AccumulateBallot(CBallotRecord& ballot);
    // Sets the totals tables to the run's counts in one transaction: the
    // terminal's rows get their count or zero (only rows that change are
    // written) and [WriteIn] holds the write-ins (rewritten only when it does
    // not already); the check-in station's tables are emptied and filled. A
    // failure rolls it back and is thrown.
    void WriteTotals();

    // The run's counts as the results model's maps hold them.
    CTotalsKeyMap Totals() const;
    // After a complete run: what the totals tables it wrote now say for
    // levels, as the summary queries would read them back.
    CTotalsSummary Summary(const CReportLevels& levels) const;
    const CIssueInfoMap& IssueInfo() const { return m_issueInfo; }
    const CBallotIssuesMap& BallotIssues() const { return m_ballotIssues; }

private:
    bool AccumulateFiles();
    // The terminal's totals tables' rows, read on a thread of their own
    // while the files are read; none for the check-in station.
    std::future<CTotalsRows> ReadTotalsRowsAhead();
    static void Settle(std::future<CTotalsRows>& readAhead);
    // With the rows read ahead, when there are any.
    void WriteTotals(CTotalsRows* readAhead);
    void ZeroTotalsRows();
    void UpdateTotalsRows(const CTotalsRows& rows);
    void InsertTotalsRows();
    int Ask(const std::string& text, int mode);

    CDaoDatabase& m_database;
    CElectionHeader m_header;
    std::string m_folder;
    Prompt m_prompt;
    CBallotIssuesMap m_ballotIssues;
    CIssueInfoMap m_issueInfo;
    CBallotStyleLayouts m_layouts;
    CRunTotals m_run;
    CBallotChoices m_choices;  // the ballot being added, kept to spare allocations
};
