/*
 * Runs the report dialog for a test and works out, independently of the report, which choice lines
 * it should hold. ReportedChoiceLines picks the choice lines out of the lines PrintReport returns,
 * while ExpectedChoiceLines builds them from the election's database and the tally. Both key them
 * by race sequence, so that the two maps can be compared directly.
 */
#include "ReportSupport.h"

#include <cstdio>
#include <cstdlib>

#include "AuditEntries.h"
#include "election/ConsiderationElementsSet.h"
#include "election/ConsiderationSet.h"
#include "election/IssueSet.h"
#include "platform/qt/GuiThreadCall.h"

namespace reporttest {

PrintOutcome PrintReport(OpenElection& e, const std::string& port, bool reverse, const CReportOptions& options,
                         const std::function<void(CReportPrintDlg&)>& setup) {
    CReportPrintDlg dlg;
    dlg.SetClock([] { return kReportTime; });
    dlg.SetFileVersionMS(kVersionMS);
    // Runs after the defaults are set, so a test's setup may replace the fixed clock or version.
    if (setup)
        setup(dlg);
    PrintOutcome outcome;
    outcome.result = dlg.Start(&e.doc, port, reverse, options);
    outcome.printed = dlg.Printed();
    outcome.lines = dlg.Lines();
    return outcome;
}

std::vector<std::string> AuditTexts(CElectionDoc& doc) {
    return testsupport::AuditEntryTexts(doc.GetElectionHeader(), doc.GetElectionFolder());
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

void ExpectGolden(const std::string& name, const std::string& bytes) {
    const fs::path golden = testsupport::SourcePath("tests/reporting/golden/" + name);
    // With the variable set to 1 the golden file is written first, so the comparison below then
    // reads back the bytes just stored.
    if (const char* update = std::getenv("MARVESSA_UPDATE_GOLDEN"); update && std::string(update) == "1")
        testsupport::WriteFileBytes(golden, bytes);
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(bytes, testsupport::ReadFileBytes(golden)) << name;
}

std::map<int, std::vector<std::string>> ExpectedChoiceLines(OpenElection& e, const Tally& tally) {
    CDaoDatabase* db = e.doc.GetDatabase();
    std::map<std::pair<int, int>, std::string> names;
    {
        CConsiderationElementsSet set(db);
        set.Open();
        for (; !set.IsEOF(); set.MoveNext()) {
            // A choice of several elements gets their descriptions joined in set order, as "A, B".
            std::string& name = names[{set.m_IssueID, set.m_ConsiderationID}];
            name += (name.empty() ? "" : ", ") + set.m_Description;
        }
    }
    std::map<int, int> sequenceOf;
    {
        CIssueSet set(db);
        set.Open();
        for (; !set.IsEOF(); set.MoveNext())
            sequenceOf[set.m_IssueID] = set.m_Sequence;
    }
    std::map<int, std::vector<std::string>> expected;
    CConsiderationSet set(db);
    set.Open();
    for (; !set.IsEOF(); set.MoveNext()) {
        const auto votes = tally.votes.find({set.m_IssueID, set.m_ConsiderationID});
        char line[64];
        // 20 columns of name, padded or cut, and 4 of votes make the report's width of 24, which
        // holds for counts up to 9999: "Abel" with 7 votes has its 7 in column 24.
        std::snprintf(line, sizeof line, "%-20.20s%4ld", names[{set.m_IssueID, set.m_ConsiderationID}].c_str(),
                      votes == tally.votes.end() ? 0L : votes->second);
        expected[sequenceOf[set.m_IssueID]].push_back(line);
    }
    return expected;
}

std::map<int, std::vector<std::string>> ReportedChoiceLines(OpenElection& e, const std::vector<std::string>& lines) {
    std::map<int, std::size_t> choiceCount;
    {
        CConsiderationSet set(e.doc.GetDatabase());
        set.Open();
        std::map<int, int> sequenceOf;
        CIssueSet issues(e.doc.GetDatabase());
        issues.Open();
        for (; !issues.IsEOF(); issues.MoveNext())
            sequenceOf[issues.m_IssueID] = issues.m_Sequence;
        for (; !set.IsEOF(); set.MoveNext())
            ++choiceCount[sequenceOf[set.m_IssueID]];
    }
    std::map<int, std::vector<std::string>> reported;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int sequence = 0;
        if (std::sscanf(lines[i].c_str(), "RACE # %d", &sequence) != 1)
            continue;
        std::size_t next = i + 1;
        // A race that takes write-ins has their count between its header and its choices.
        if (next < lines.size() && lines[next].rfind("# WRITE_INS", 0) == 0)
            ++next;
        // choiceCount gives 0 for a sequence not in the database, and the second condition stops
        // at the end of a report cut short.
        for (std::size_t c = 0; c < choiceCount[sequence] && next + c < lines.size(); ++c)
            reported[sequence].push_back(lines[next + c]);
    }
    return reported;
}

}  // namespace reporttest
