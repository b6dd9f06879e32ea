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

#include <functional>
#include <string>
#include <vector>

#include "election/BallotChoices.h"
#include "election/BallotRecord.h"
#include "election/ElectionHeader.h"
#include "election/ResultsData.h"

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
    // database, as a run does before reading any file.
    void LoadMaps();
    // Adds the uncounted-flag-free ballots of one results file of the election
    // folder to the maps.
    void AccumulateFile(const std::string& name);
    // Adds one ballot to the maps, whole or not at all. A BallotID without
    // issues throws "Ballot %d does not exits"; a ballot that does not fit its
    // issues (CBallotChoices) raises the internal error.
    void AccumulateBallot(CBallotRecord& ballot);
    // Sets the totals tables to the maps in one transaction: the terminal's
    // rows get their count or zero and [WriteIn] is filled anew; the check-in
    // station's tables are emptied and filled. A failure rolls it back and is
    // thrown.
    void WriteTotals();

    const CTotalsKeyMap& Totals() const { return m_totals; }
    const CIssueInfoMap& IssueInfo() const { return m_issueInfo; }
    const CBallotIssuesMap& BallotIssues() const { return m_ballotIssues; }

private:
    bool AccumulateFiles();
    void ZeroTotalsRows();
    void UpdateTotalsRows();
    void InsertTotalsRows();
    int Ask(const std::string& text, int mode);

    CDaoDatabase& m_database;
    CElectionHeader m_header;
    std::string m_folder;
    Prompt m_prompt;
    CTotalsKeyMap m_totals;
    // What AccumulateBallot reads from one ballot, kept to spare allocations.
    struct BallotScratch {
        std::vector<const CIssueInfo*> infos;
        CBallotChoices choices;
    } m_scratch;
    CBallotIssuesMap m_ballotIssues;
    CIssueInfoMap m_issueInfo;
};
