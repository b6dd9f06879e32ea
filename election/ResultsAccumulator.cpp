#include "election/ResultsAccumulator.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

#include "election/BallotIssuesSet.h"
#include "election/BallotResultsFile.h"
#include "election/ConsiderationElementsSet.h"
#include "election/ConsiderationSet.h"
#include "election/IssueSet.h"
#include "election/util/APPException.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

namespace {

// Runs work inside one transaction of the database's workspace: committed
// when it returns, rolled back when it throws.
template <class Work>
void InTransaction(CDaoDatabase& database, Work&& work) {
    CDaoWorkspace* workspace = database.GetWorkspace();
    if (!workspace)
        ThrowInternalError();
    workspace->BeginTrans();
    try {
        work();
    } catch (...) {
        try {
            workspace->Rollback();
        } catch (...) {
            // The engine ends a transaction whose statement failed badly by
            // itself; the first failure is the one to report.
        }
        throw;
    }
    workspace->CommitTrans();
}

CDaoParameters Levels(const CBoundaryKey& key) {
    return {{"L1", std::int64_t{key.Level1ID}}, {"L2", std::int64_t{key.Level2ID}}, {"L3", std::int64_t{key.Level3ID}}};
}

// One write-in as the ballot carries it: consecutive entries of the same
// issue and slot whose line numbers rise.
struct BallotWriteIn {
    std::int32_t issueIndex = 0;
    std::string text;
};

}  // namespace

void LoadIssueInfoMap(CIssueInfoMap& map, CDaoDatabase& database) {
    map.RemoveAll();
    map.InitHashTable(kIssueInfoTableSize);

    CIssueSet issues(&database);
    issues.m_strSort = "[IssueID]";
    issues.Open();
    CConsiderationSet considerations(&database);
    considerations.m_strSort = "IssueID, ConsiderationID";
    considerations.Open();
    CConsiderationElementsSet elements(&database);
    elements.m_strSort = "IssueId, ConsiderationId, ElementID";
    elements.Open();

    for (; !issues.IsEOF(); issues.MoveNext()) {
        CIssueInfo& info = map[CId(issues.m_IssueID)];
        info.IssueID = issues.m_IssueID;
        info.Description = issues.m_Description;
        info.MaxSelections = issues.m_MaxSelections;
        info.WriteInCandidate = issues.m_WriteInCandidate;
        // Choices of issues that have no [Issue] row are passed over, so they
        // cannot hold back the choices of the issues after them.
        while (!considerations.IsEOF() && considerations.m_IssueID < issues.m_IssueID)
            considerations.MoveNext();
        for (; !considerations.IsEOF() && considerations.m_IssueID == issues.m_IssueID; considerations.MoveNext()) {
            CCandidateEntry candidate;
            candidate.ConsiderationID = considerations.m_ConsiderationID;
            candidate.CandidateId = considerations.m_CandidateId;
            // Each choice has one element row; the text is taken from the row
            // of this very choice, never from a neighbour's.
            auto before = [&] {
                return elements.m_IssueID < considerations.m_IssueID ||
                       (elements.m_IssueID == considerations.m_IssueID &&
                        elements.m_ConsiderationID < considerations.m_ConsiderationID);
            };
            while (!elements.IsEOF() && before())
                elements.MoveNext();
            if (!elements.IsEOF() && elements.m_IssueID == considerations.m_IssueID &&
                elements.m_ConsiderationID == considerations.m_ConsiderationID)
                candidate.Text = elements.m_Description;
            info.Candidates.Add(candidate);
        }
    }
}

void LoadBallotIssuesMap(CBallotIssuesMap& map, CDaoDatabase& database) {
    map.RemoveAll();
    map.InitHashTable(kBallotIssuesTableSize);

    CBallotIssuesSet rows(&database);
    rows.m_strSort = "BallotID, Sequence";
    rows.Open();
    for (; !rows.IsEOF(); rows.MoveNext()) {
        CBallotIssues& entry = map[CId(rows.m_BallotID)];
        entry.BallotID = rows.m_BallotID;
        CBallotIssueEntry issue;
        issue.IssueID = rows.m_IssueID;
        issue.RotationIndex = rows.m_RotationIndex;
        entry.Issues.Add(issue);
    }
}

CResultsAccumulator::CResultsAccumulator(CDaoDatabase& database, const CElectionHeader& header,
                                         std::string electionFolder, Prompt prompt)
    : m_database(database), m_header(header), m_folder(std::move(electionFolder)), m_prompt(std::move(prompt)) {}

int CResultsAccumulator::Ask(const std::string& text, int mode) {
    if (m_prompt)
        return m_prompt(text, mode);
    return PlatformMessageBox(text, "", mode == 1 ? MB_OKCANCEL : MB_OK);
}

void CResultsAccumulator::ClearTotals() {
    InTransaction(m_database, [&] {
        if (IsCheckInStation()) {
            m_database.Execute("DELETE FROM [WriteIn]", dbFailOnError);
            m_database.Execute("DELETE FROM [Ballots Cast]", dbFailOnError);
            m_database.Execute("DELETE FROM [Total Votes]", dbFailOnError);
            m_database.Execute("DELETE FROM [Total Undervotes]", dbFailOnError);
        } else {
            m_database.Execute("DELETE FROM [WriteIn]", dbFailOnError);
            m_database.Execute("UPDATE [Ballots Cast] SET [BallotsCast] = 0", dbFailOnError);
            m_database.Execute("UPDATE [Total Votes] SET [Total Votes] = 0", dbFailOnError);
            m_database.Execute(
                "UPDATE [Total Undervotes] SET [Total Blankvotes] = 0, [Total Undervotes] = 0, [Total Overvotes] = 0",
                dbFailOnError);
        }
    });
}

bool CResultsAccumulator::Accumulate() {
    ClearTotals();
    m_totals.RemoveAll();
    LoadBallotIssuesMap(m_ballotIssues, m_database);
    LoadIssueInfoMap(m_issueInfo, m_database);

    // The same files, in the same order, as the viewers and the upload list.
    const std::vector<std::string> names = ListFilesWithExtension(m_folder, ".brs");
    if (names.empty())
        return true;

    for (const std::string& name : names) {
        try {
            AccumulateFile(name);
        } catch (const CException& e) {
            const std::string text = CaughtErrorText(e, 254);
            char question[1024];
            std::snprintf(question, sizeof question, "Failed to accumulate results from file %s\nError: %s\nDo you want to continue?",
                          name.c_str(), text.c_str());
            if (Ask(question, 1) != IDOK)
                return false;
        }
    }
    WriteTotals();
    return true;
}

void CResultsAccumulator::AccumulateFile(const std::string& name) {
    CBallotResultsFile file(m_header, m_folder, "",
                            IsCheckInStation() ? CBallotResultsFile::Station::checkIn
                                               : CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeOpenExisting, name);
    file.BeginAccess(CRedundantRecordFile::mainCopy, CFile::modeRead);
    try {
        const int count = file.GetHeader().recordCount;
        CBallotRecord ballot;
        for (int n = 1; n <= count; ++n) {
            file.ReadBallot(n, ballot, CRedundantRecordFile::mainCopy);
            if ((ballot.flags & CBallotRecord::kNotCounted) == 0)
                AccumulateBallot(ballot);
        }
    } catch (...) {
        try {
            file.EndAccess(CRedundantRecordFile::mainCopy);
        } catch (...) {
            // Reading is what failed; that is the error to report.
        }
        throw;
    }
    file.EndAccess(CRedundantRecordFile::mainCopy);
}

void CResultsAccumulator::AccumulateBallot(CBallotRecord& ballot) {
    CBallotIssues issues;
    if (!m_ballotIssues.Lookup(CId(ballot.BallotID), issues)) {
        char text[64];
        std::snprintf(text, sizeof text, "Ballot %d does not exits", ballot.BallotID);
        throw CAPPException(text);
    }
    const std::size_t issueCount = static_cast<std::size_t>(issues.Issues.GetSize());

    // Read the whole ballot first, so that one that does not fit its issues
    // adds nothing at all.
    ballot.ResetCursors();
    std::vector<std::vector<int>> votes(issueCount);  // ConsiderationIDs marked, per issue
    std::vector<int> choices(issueCount, 0);
    for (std::size_t i = 0; i < issueCount; ++i) {
        // An issue without information gets an empty entry: no choices.
        const CIssueInfo& info = m_issueInfo[CId(issues.Issues[i].IssueID)];
        for (int c = 0; c < info.Candidates.GetSize(); ++c) {
            if (ballot.NextVoteBit()) {
                votes[i].push_back(info.Candidates[c].ConsiderationID);
                ++choices[i];
            }
        }
    }
    std::vector<BallotWriteIn> writeIns;
    {
        std::string text;
        std::int32_t issueIndex = 0;
        std::uint8_t slot = 0, line = 0;
        std::int32_t lastIssue = -1;
        int lastSlot = -1, lastLine = -1;
        while (ballot.NextWriteIn(text, issueIndex, slot, line)) {
            if (issueIndex < 0 || static_cast<std::size_t>(issueIndex) >= issueCount)
                ThrowInternalError();
            const bool sameWriteIn = !writeIns.empty() && issueIndex == lastIssue && slot == lastSlot && line > lastLine;
            if (sameWriteIn) {
                if (!text.empty())
                    writeIns.back().text += writeIns.back().text.empty() ? text : " " + text;
            } else {
                writeIns.push_back({issueIndex, text});
                ++choices[static_cast<std::size_t>(issueIndex)];
            }
            lastIssue = issueIndex;
            lastSlot = slot;
            lastLine = line;
        }
    }

    CBoundaryTotals& totals = m_totals[CBoundaryKey(ballot.Level1ID, ballot.Level2ID, ballot.Level3ID)];
    ++totals.BallotsCast[CId(ballot.BallotID)];
    for (std::size_t i = 0; i < issueCount; ++i) {
        const int issueId = issues.Issues[i].IssueID;
        CIssueInfo& info = m_issueInfo[CId(issueId)];
        CIssueTotals& issueTotals = totals.Issues[CId(issueId)];
        for (int considerationId : votes[i])
            ++issueTotals.Votes[CId(considerationId)];
        for (const BallotWriteIn& writeIn : writeIns) {
            if (static_cast<std::size_t>(writeIn.issueIndex) == i)
                issueTotals.WriteIns.Add(CWriteInText{ballot.BallotID, writeIn.text});
        }
        if (choices[i] == 0)
            ++issueTotals.Blank;
        else
            issueTotals.Under += info.MaxSelections - choices[i];
    }
}

namespace {

// How the counts reach the tables. The terminal edits the rows Build Election
// made (counts without a row are not written, and write-ins go only where
// their issue's row is); the check-in station's tables hold only what the
// results files gave, so it adds a row for every count.
struct TotalsStatements {
    const char* issueCounters;
    const char* votes;
    const char* ballotsCast;
    bool writeInsNeedIssueRow;
};

constexpr TotalsStatements kTerminalStatements = {
    "UPDATE [Total Undervotes] SET [Total Undervotes] = :Under, [Total Overvotes] = :Over, "
    "[Total Blankvotes] = :Blank WHERE [Level1ID] = :L1 AND [Level2ID] = :L2 AND [Level3ID] = :L3 "
    "AND [IssueID] = :Issue",
    "UPDATE [Total Votes] SET [Total Votes] = :Votes WHERE [Level1ID] = :L1 AND [Level2ID] = :L2 "
    "AND [Level3ID] = :L3 AND [IssueID] = :Issue AND [ConsiderationID] = :Choice",
    "UPDATE [Ballots Cast] SET [BallotsCast] = :Cast WHERE [Level1ID] = :L1 AND [Level2ID] = :L2 "
    "AND [Level3ID] = :L3 AND [BallotID] = :Ballot",
    true,
};

constexpr TotalsStatements kCheckInStatements = {
    "INSERT INTO [Total Undervotes] ([Level1ID], [Level2ID], [Level3ID], [IssueID], [Total Undervotes], "
    "[Total Overvotes], [Total Blankvotes]) VALUES (:L1, :L2, :L3, :Issue, :Under, :Over, :Blank)",
    "INSERT INTO [Total Votes] ([IssueID], [ConsiderationID], [Level1ID], [Level2ID], [Level3ID], "
    "[Total Votes]) VALUES (:Issue, :Choice, :L1, :L2, :L3, :Votes)",
    "INSERT INTO [Ballots Cast] ([BallotID], [Level1ID], [Level2ID], [Level3ID], [BallotsCast]) "
    "VALUES (:Ballot, :L1, :L2, :L3, :Cast)",
    false,
};

// The levels and the given named values.
CDaoParameters Values(const CBoundaryKey& key, std::initializer_list<std::pair<const char*, int>> more) {
    CDaoParameters values = Levels(key);
    for (const auto& [name, value] : more)
        values.push_back({name, std::int64_t{value}});
    return values;
}

}  // namespace

void CResultsAccumulator::WriteTotals() {
    const TotalsStatements& sql = IsCheckInStation() ? kCheckInStatements : kTerminalStatements;
    InTransaction(m_database, [&] {
        for (const auto& [key, boundary] : m_totals) {
            for (const auto& [issueId, totals] : boundary.Issues) {
                const int issue = issueId.GetValue();
                m_database.Execute(sql.issueCounters,
                                   Values(key, {{"Issue", issue},
                                                {"Under", totals.Under},
                                                {"Over", totals.Over},
                                                {"Blank", totals.Blank}}),
                                   dbFailOnError);
                if (!sql.writeInsNeedIssueRow || m_database.GetRecordsAffected() > 0)
                    InsertWriteIns(key, issue, totals);
                for (const auto& [considerationId, count] : totals.Votes) {
                    m_database.Execute(
                        sql.votes,
                        Values(key, {{"Issue", issue}, {"Choice", considerationId.GetValue()}, {"Votes", count}}),
                        dbFailOnError);
                }
            }
            for (const auto& [ballotId, count] : boundary.BallotsCast)
                m_database.Execute(sql.ballotsCast, Values(key, {{"Ballot", ballotId.GetValue()}, {"Cast", count}}),
                                   dbFailOnError);
        }
    });
}

void CResultsAccumulator::InsertWriteIns(const CBoundaryKey& key, int issueId, const CIssueTotals& totals) {
    for (int w = 0; w < totals.WriteIns.GetSize(); ++w) {
        CDaoParameters values = Values(key, {{"Ballot", totals.WriteIns[w].BallotID}, {"Issue", issueId}});
        values.push_back({"Text", totals.WriteIns[w].Text});
        m_database.Execute(
            "INSERT INTO [WriteIn] ([BallotID], [IssueID], [Level1ID], [Level2ID], [Level3ID], [WriteInText]) "
            "VALUES (:Ballot, :Issue, :L1, :L2, :L3, :Text)",
            values, dbFailOnError);
    }
}
