// One table of ballots counted four ways: by this test from the table alone,
// by the results accumulation into the totals tables, by the printed totals
// report and by the central host from the results upload. All four agree.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../election/QueryRows.h"
#include "TransferFixture.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "platform/DaoDatabase.h"
#include "reporting/TestBallots.h"
#include "reporting/transfer/UploadResultsDlg.h"
#include "reporting/ui/ReportPrintDlg.h"

using namespace transfertest;

namespace {

constexpr int kLevel1 = 1, kLevel2 = 101, kLevel3 = -1;
constexpr int kBallotStyle = 1, kUnknownStyle = 9;

// One issue of the sample's ballot, in ballot order, as the election
// description defines it.
struct Issue {
    int issueId = 0;
    int sequence = 0;
    int maxSelections = 1;
    int writeInCandidate = -1;
    std::vector<int> considerations;  // in ConsiderationID order
    std::vector<int> candidates;      // their CandidateIds
    std::vector<std::string> names;   // their names on the report
};

// A ballot of the table: the choices marked in each issue (positions in its
// list), its write-in entries (one per line) and flags.
struct Row {
    const char* what;
    std::vector<std::vector<int>> marks;
    std::vector<CBallotWriteIn> writeIns = {};
    int flags = 0;
    int ballotStyle = kBallotStyle;
};

// What the count of one issue comes to.
struct IssueCount {
    long counted = 0, blank = 0, over = 0, under = 0;
    std::map<int, long> votes;  // by position in the issue's list
    std::vector<std::string> writeIns;
};

struct Count {
    long ballots = 0;
    std::map<int, IssueCount> issues;  // by IssueID
};

// Counts the table by the rules of the count itself: a write-in is the run of
// entries of one issue and slot with rising line numbers, its lines joined
// by blanks, and one choice; more choices than the issue allows are one
// overvote and nothing else; none are a blank; fewer are undervotes.
void CountBallot(const std::vector<Issue>& issues, const Row& row, Count& count) {
    ++count.ballots;
    std::vector<std::vector<std::string>> writeIns(issues.size());
    int lastIssue = -1, lastSlot = -1, lastLine = -1;
    for (const CBallotWriteIn& entry : row.writeIns) {
        auto& texts = writeIns[static_cast<std::size_t>(entry.issueIndex)];
        if (entry.issueIndex == lastIssue && entry.slot == lastSlot && entry.line > lastLine) {
            if (!entry.text.empty())
                texts.back() += (texts.back().empty() ? "" : " ") + entry.text;
        } else {
            texts.push_back(entry.text);
        }
        lastIssue = entry.issueIndex;
        lastSlot = entry.slot;
        lastLine = entry.line;
    }
    for (std::size_t i = 0; i < issues.size(); ++i) {
        IssueCount& c = count.issues[issues[i].issueId];
        const std::vector<int> marks = i < row.marks.size() ? row.marks[i] : std::vector<int>{};
        const int choices = static_cast<int>(marks.size() + writeIns[i].size());
        ++c.counted;
        if (choices > issues[i].maxSelections) {
            ++c.over;
            continue;
        }
        if (choices == 0)
            ++c.blank;
        else
            c.under += issues[i].maxSelections - choices;
        for (int mark : marks)
            ++c.votes[mark];
        c.writeIns.insert(c.writeIns.end(), writeIns[i].begin(), writeIns[i].end());
    }
}

// Whether every count refuses the row: a ballot style the election lacks,
// or a write-in outside its issue's write-in places (the slots after its
// choices, as many as it allows).
bool Refused(const std::vector<Issue>& issues, const Row& row) {
    if (row.ballotStyle == kUnknownStyle)
        return true;
    for (const CBallotWriteIn& entry : row.writeIns) {
        const Issue& issue = issues.at(static_cast<std::size_t>(entry.issueIndex));
        const int choices = static_cast<int>(issue.considerations.size());
        const int places = issue.writeInCandidate == -1 ? 0 : issue.maxSelections;
        if (entry.slot < choices || entry.slot >= choices + places)
            return true;
    }
    return false;
}

CBallotRecord MakeRecord(const std::vector<Issue>& issues, const Row& row) {
    CBallotRecord ballot;
    const bool voter = row.flags != 0;
    ballot.Init(row.ballotStyle, kLevel1, kLevel2, kLevel3, 0, row.flags, voter ? 4711 : 0,
                voter ? "\"Doe\" \"Jane\" \"Q\" \"1970\" \"1 Main St\" \"Cedar Falls\" \"ST\" \"12345\"" : "");
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const std::vector<int> marks = i < row.marks.size() ? row.marks[i] : std::vector<int>{};
        for (std::size_t c = 0; c < issues[i].considerations.size(); ++c)
            ballot.AppendVoteBit(std::find(marks.begin(), marks.end(), static_cast<int>(c)) != marks.end());
    }
    for (const CBallotWriteIn& w : row.writeIns)
        ballot.AddWriteIn(w.text, w.issueIndex, w.slot, w.line);
    return ballot;
}

// The marks of a record the table did not write (the test ballots).
Row RowOf(const std::vector<Issue>& issues, const CBallotRecord& ballot) {
    Row row{"test ballot", {}};
    std::size_t position = 0;
    for (const Issue& issue : issues) {
        row.marks.emplace_back();
        for (std::size_t c = 0; c < issue.considerations.size(); ++c, ++position)
            if ((ballot.voteBits[position / 8] >> (position % 8)) & 1)
                row.marks.back().push_back(static_cast<int>(c));
    }
    return row;
}

class CountsAgree : public ::testing::Test {
protected:
    void SetUp() override {
        f.OpenElection();
        auto rows = [&](const std::string& sql) { return testsupport::QueryRows(f.doc.GetDatabase()->Handle(), sql); };
        for (const auto& r : rows("SELECT i.IssueID, i.Sequence, i.MaxSelections, i.WriteInCandidate FROM "
                                  "[Ballot Issues] b JOIN [Issue] i ON i.IssueID = b.IssueID WHERE b.BallotID = 1 "
                                  "ORDER BY b.Sequence")) {
            Issue issue;
            issue.issueId = std::stoi(r[0]);
            issue.sequence = std::stoi(r[1]);
            issue.maxSelections = std::stoi(r[2]);
            issue.writeInCandidate = std::stoi(r[3]);
            for (const auto& c : rows("SELECT c.ConsiderationID, c.CandidateId, "
                                      "(SELECT group_concat(Description, ', ') FROM (SELECT Description FROM "
                                      "[Consideration Elements] e WHERE e.IssueID = c.IssueID AND "
                                      "e.ConsiderationID = c.ConsiderationID ORDER BY e.ElementID)) "
                                      "FROM [Consideration] c WHERE c.IssueID = " + r[0] + " ORDER BY c.ConsiderationID")) {
                issue.considerations.push_back(std::stoi(c[0]));
                issue.candidates.push_back(std::stoi(c[1]));
                issue.names.push_back(c[2]);
            }
            issues.push_back(issue);
        }
        ASSERT_EQ(issues.size(), 3u);
        ASSERT_EQ(issues[1].maxSelections, 2);  // the trustees: vote for two, with write-ins
        ASSERT_NE(issues[1].writeInCandidate, -1);
    }

    void WriteFile(const std::vector<Row>& table, const std::string& loadedName = {}) {
        CBallotResultsFile file(f.doc.GetElectionHeader(), f.doc.GetElectionFolder(),
                                loadedName.empty() ? f.doc.GetMediaFolder() : "");
        file.Open(loadedName.empty() ? CRedundantRecordFile::modeOpenExisting : CRedundantRecordFile::modeCreateFile,
                  loadedName);
        for (const Row& row : table) {
            CBallotRecord ballot = MakeRecord(issues, row);
            file.AppendBallot(ballot);
        }
    }

    TerminalFixture f;
    std::vector<Issue> issues;
};

}  // namespace

TEST_F(CountsAgree, AccumulatedTablesPrintedReportAndHostTotals) {
    // Issues: the mayor (vote for one of two), the trustees (vote for two of
    // three, two write-in places at slots 3 and 4), the question (one of two).
    const std::vector<Row> table = {
        {"one choice each", {{0}, {0, 2}, {1}}},
        {"nothing chosen", {{}, {}, {}}},
        {"both mayors: an overvote", {{0, 1}, {1}, {0}}},
        {"one trustee of two: an undervote", {{1}, {2}, {}}},
        {"a write-in of two lines", {{0}, {1}, {0}}, {{"Ann", 1, 3, 0}, {"Lee", 1, 3, 1}}},
        {"a write-in alone, its second line empty", {{}, {}, {}}, {{"Bo", 1, 4, 0}, {"", 1, 4, 1}}},
        {"two trustees and a write-in: an overvote", {{1}, {0, 1}, {1}}, {{"Cy Dee", 1, 3, 0}}},
        {"two write-ins fill the trustees", {{}, {}, {}}, {{"Di", 1, 3, 0}, {"Ed", 1, 4, 0}}},
        {"an accepted challenged voter", {{1}, {0}, {0}}, {{"Fay", 1, 3, 0}, {"Gee", 1, 3, 1}}, 2},
        {"a challenged voter not yet accepted", {{0}, {0, 1, 2}, {0}}, {}, 3},
        {"kept out, of a ballot style the election lacks", {{0}, {0}, {0}}, {}, 1, kUnknownStyle},
        {"kept out, a challenged voter's write-in on a trustee's position", {{0}, {1}, {0}}, {{"Hal", 1, 0, 0}}, 3},
    };
    WriteFile(table);
    // The test ballots an official makes before the polls open.
    CBallotIssuesMap ballotIssues;
    CIssueInfoMap issueInfo;
    LoadBallotIssuesMap(ballotIssues, *f.doc.GetDatabase());
    LoadIssueInfoMap(issueInfo, *f.doc.GetDatabase());
    std::vector<Row> testBallots;
    {
        CBallotResultsFile file(f.doc.GetElectionHeader(), f.doc.GetElectionFolder(), f.doc.GetMediaFolder());
        file.Open(CRedundantRecordFile::modeOpenExisting);
        for (CBallotRecord& ballot : MakeTestBallots(kBallotStyle, kLevel1, kLevel2, kLevel3,
                                                     *ballotIssues.PLookup(CId(kBallotStyle)), issueInfo)) {
            testBallots.push_back(RowOf(issues, ballot));
            file.AppendBallot(ballot);
        }
    }
    ASSERT_GT(testBallots.size(), 3u);
    // A terminal's file loaded beside: a counted ballot of an unknown style
    // ends it, the ballots before it count and the one after does not.
    const std::vector<Row> loaded = {
        {"loaded: one choice each", {{1}, {2, 0}, {0}}},
        {"loaded: of a ballot style the election lacks", {{0}, {0}, {0}}, {}, 0, kUnknownStyle},
        {"loaded: after the failure", {{0}, {1}, {1}}},
    };
    WriteFile(loaded, "VC3101 CB52001 DL1.brs");
    // A damaged or foreign file: a write-in on a trustee's position, which
    // the host would take for a vote for that trustee, ends it as well.
    const std::vector<Row> foreign = {
        {"foreign: one choice each", {{1}, {1}, {1}}},
        {"foreign: a write-in on the third trustee's position", {{0}, {0}, {0}}, {{"Ivy", 1, 2, 0}}},
        {"foreign: after the failure", {{0}, {0, 2}, {0}}},
    };
    WriteFile(foreign, "VC3102 CB52002 DL1.brs");

    // The test's own count, file by file in name order as every count reads
    // them: a refused ballot ends its file, unless it is not counted, which
    // every count passes over. Returns the ballots the upload sends.
    Count expected;
    auto countFile = [&](const std::vector<const std::vector<Row>*>& parts) {
        std::size_t sent = 0;
        for (const std::vector<Row>* rows : parts) {
            for (const Row& row : *rows) {
                const bool counted = !(row.flags & CBallotRecord::kNotCounted);
                if (Refused(issues, row)) {
                    if (counted)
                        return sent;
                    continue;
                }
                ++sent;
                if (counted)
                    CountBallot(issues, row, expected);
            }
        }
        return sent;
    };
    const std::vector<std::size_t> sent = {countFile({&loaded}), countFile({&foreign}),
                                           countFile({&table, &testBallots})};
    ASSERT_GT(expected.issues.at(issues[0].issueId).over, 0);
    ASSERT_GT(expected.issues.at(issues[1].issueId).over, 0);

    // The printed report, with the accumulation it runs first.
    testsupport::TempDir printer;
    CReportPrintDlg report;
    report.SetClock([] { return std::time_t{1793905445}; });
    report.SetFileVersionMS((3u << 16) | 12u);
    CReportOptions options;
    options.longReport = true;
    options.includeWriteInNames = true;
    std::vector<std::string> asked;
    f.doc.SetPrompt([&](const std::string& text, int) {
        asked.push_back(text);
        return IDOK;
    });
    ASSERT_EQ(report.Start(&f.doc, (printer / "report.txt").string(), false, options), IDOK);
    ASSERT_TRUE(report.Printed());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("Ballot 9 does not exits"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("VC3102 CB52002 DL1.brs\nError: Internal Error"), std::string::npos) << asked[1];
    const std::vector<std::string>& lines = report.Lines();

    // 1. The accumulated tables.
    auto value = [&](const std::string& sql) {
        return std::stol(testsupport::QueryRows(f.doc.GetDatabase()->Handle(), sql)[0][0]);
    };
    EXPECT_EQ(value("SELECT SUM([BallotsCast]) FROM [Ballots Cast]"), expected.ballots);
    for (const Issue& issue : issues) {
        SCOPED_TRACE("issue " + std::to_string(issue.issueId));
        const IssueCount& c = expected.issues[issue.issueId];
        const std::string where = " WHERE IssueID = " + std::to_string(issue.issueId);
        EXPECT_EQ(value("SELECT SUM([Total Blankvotes]) FROM [Total Undervotes]" + where), c.blank);
        EXPECT_EQ(value("SELECT SUM([Total Overvotes]) FROM [Total Undervotes]" + where), c.over);
        EXPECT_EQ(value("SELECT SUM([Total Undervotes]) FROM [Total Undervotes]" + where), c.under);
        for (std::size_t k = 0; k < issue.considerations.size(); ++k) {
            const auto v = c.votes.find(static_cast<int>(k));
            EXPECT_EQ(value("SELECT COALESCE(SUM([Total Votes]), 0) FROM [Total Votes]" + where +
                            " AND ConsiderationID = " + std::to_string(issue.considerations[k])),
                      v == c.votes.end() ? 0 : v->second)
                << issue.names[k];
        }
        std::vector<std::string> writeIns;
        for (const auto& r : testsupport::QueryRows(f.doc.GetDatabase()->Handle(),
                                                    "SELECT WriteInText FROM [WriteIn]" + where + " ORDER BY rowid"))
            writeIns.push_back(r[0]);
        EXPECT_EQ(writeIns, c.writeIns);
    }

    // 2. The printed report: each race's counters, choices and write-ins.
    char counter[32];
    std::snprintf(counter, sizeof counter, "   Election   %9ld", expected.ballots);
    EXPECT_NE(std::find(lines.begin(), lines.end(), counter), lines.end()) << counter;
    for (const Issue& issue : issues) {
        SCOPED_TRACE("race " + std::to_string(issue.sequence));
        const IssueCount& c = expected.issues[issue.issueId];
        std::vector<std::string> want;
        auto add = [&](const char* pattern, long n) {
            char line[64];
            std::snprintf(line, sizeof line, pattern, n);
            want.push_back(line);
        };
        add("# RUNNING FOR       %4ld", static_cast<long>(issue.considerations.size()));
        add("# TO VOTE FOR       %4ld", issue.maxSelections);
        want.push_back(std::string(24, ' '));
        add("# TIMES COUNTED     %4ld", c.counted);
        add("# TIMES BLANK VOTED %4ld", c.blank);
        add("# TIMES OVERVOTED   %4ld", c.over);
        add("# NUMBER UNDERVOTES %4ld", c.under);
        if (issue.writeInCandidate != -1)
            add("# WRITE_INS         %4ld", static_cast<long>(c.writeIns.size()));
        for (std::size_t k = 0; k < issue.names.size(); ++k) {
            const auto v = c.votes.find(static_cast<int>(k));
            char line[64];
            std::snprintf(line, sizeof line, "%-20.20s%4ld", issue.names[k].c_str(), v == c.votes.end() ? 0L : v->second);
            want.push_back(line);
        }
        if (!c.writeIns.empty()) {
            want.push_back("WRITE IN CANDIDATES");
            for (std::size_t w = 0; w < c.writeIns.size(); ++w) {
                add("%2ld) ", static_cast<long>(w + 1));
                want.back() += c.writeIns[w];
            }
        }
        const auto race = std::find(lines.begin(), lines.end(), "RACE # " + std::to_string(issue.sequence));
        ASSERT_NE(race, lines.end());
        const auto end = std::find(race, lines.end(), std::string(24, '*'));
        EXPECT_EQ(std::vector<std::string>(race + 1, end), want);
    }

    // 3. The upload, and the totals the host computes from its ballots alone.
    CUploadResultsDlg upload(f.doc);
    upload.SetConfirm(f.confirm.Function());
    asked.clear();
    upload.SetPrompt([&](const std::string& text, int) {
        asked.push_back(text);
        return IDOK;
    });
    ASSERT_EQ(upload.DoModal(), IDOK);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("Ballot 9 does not exist"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("VC3102 CB52002 DL1.brs\nError: Internal Error"), std::string::npos) << asked[1];
    const auto entries = f.host.Entries();
    ASSERT_EQ(entries.size(), 3u);  // the loaded files sort first
    for (std::size_t e = 0; e < entries.size(); ++e)
        EXPECT_EQ(entries[e].ballots.size(), sent[e]) << e;
    std::vector<std::string> hostWriteIns;
    for (const auto& e : entries) {
        EXPECT_TRUE(e.problems.empty()) << e.problems.front();
        for (const auto& b : e.ballots)
            for (const auto& w : b.writeIns)
                hostWriteIns.push_back(w.text);
    }
    const std::int32_t key = hostsim::DownloadKey(f.election);
    hostsim::Totals want;
    want.ballotsCast[{key, kLevel2, kBallotStyle}] = static_cast<std::int32_t>(expected.ballots);
    std::vector<std::string> writeIns;
    for (const Issue& issue : issues) {
        const IssueCount& c = expected.issues[issue.issueId];
        want.issueTallies[{key, kLevel2, issue.issueId}] = {static_cast<std::int32_t>(c.counted),
                                                            static_cast<std::int32_t>(c.over),
                                                            static_cast<std::int32_t>(c.blank),
                                                            static_cast<std::int32_t>(c.under)};
        for (const auto& [k, votes] : c.votes)
            if (votes != 0)
                want.candidateVotes[{key, kLevel2, issue.candidates[static_cast<std::size_t>(k)]}] =
                    static_cast<std::int32_t>(votes);
        if (!c.writeIns.empty())
            want.candidateVotes[{key, kLevel2, issue.writeInCandidate}] = static_cast<std::int32_t>(c.writeIns.size());
        writeIns.insert(writeIns.end(), c.writeIns.begin(), c.writeIns.end());
    }
    EXPECT_EQ(f.host.RecomputedTotals(), want);
    std::sort(hostWriteIns.begin(), hostWriteIns.end());
    std::sort(writeIns.begin(), writeIns.end());
    EXPECT_EQ(hostWriteIns, writeIns);
}
