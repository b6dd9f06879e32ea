/*
 * Drives the ballot results dialog through its own controls and reads back its rows, status texts,
 * detail text and loaded ballots. A test opens an election, appends ballots to a results file and
 * then builds the dialog, which loads a file as it is constructed; the ballots therefore have to
 * be written first. Later steps pick another file, click columns or press Create Test. Expected
 * votes and ballots are worked out from the election's own boundaries and issues, so they follow
 * the election data.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "ReportSupport.h"
#include "election/BallotResultsFile.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/BallotResultDlg.h"

using namespace reporttest;

namespace {

// The cast is unchecked, so IDC_FILES has to stay a combo box in both dialog templates.
QComboBox* Files(CBallotResultDlg& dlg) {
    return static_cast<QComboBox*>(GetDlgItem(&dlg, CBallotResultDlg::IDC_FILES));
}

QPushButton* CreateTest(CBallotResultDlg& dlg) {
    return static_cast<QPushButton*>(GetDlgItem(&dlg, CBallotResultDlg::IDC_CREATE_TEST));
}

// Picks a file as a user would. QComboBox emits activated for a user's choice but not for
// setCurrentIndex, so the signal is sent by hand. The search is case-sensitive, which keeps
// election.brs and ELECTION.BRS apart. A failed ASSERT returns from this helper alone, and the
// calling test goes on.
void Select(CBallotResultDlg& dlg, const std::string& name) {
    const int index = Files(dlg)->findText(QString::fromStdString(name));
    ASSERT_GE(index, 0) << name;
    Files(dlg)->setCurrentIndex(index);
    emit Files(dlg)->activated(index);
}

// The rows' file positions from top to bottom.
std::vector<int> RowOrder(CBallotResultDlg& dlg) {
    std::vector<int> order;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
        order.push_back(dlg.List()->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return order;
}

// A second results file of the election with the given ballots.
void WriteResults(OpenElection& e, const std::string& name, std::vector<CBallotRecord> ballots) {
    // The header and folder come from the open election, so the dialog finds the new file beside
    // the election's own.
    CBallotResultsFile file(e.doc.GetElectionHeader(), e.ElectionFolder(), "");
    file.Open(CRedundantRecordFile::modeCreateFile, name);
    for (CBallotRecord& ballot : ballots)
        file.AppendBallot(ballot);
}

// An unchallenged ballot with one mark and no third level; the sort test varies just the ballot id
// and the two levels.
CBallotRecord Plain(int ballotId, int level1, int level2) {
    CBallotRecord ballot;
    ballot.Init(ballotId, level1, level2, -1, 0, 0, 0, "");
    ballot.AppendVoteBit(true);
    return ballot;
}

}  // namespace

TEST(BallotResultDlg, LoadingShowsProgressThenTheTotal) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    const auto [ballotId, l1, l2, l3] = e.BallotBoundaries()[0];
    Tally tally;
    for (int i = 0; i < 25; ++i) {
        CBallotRecord ballot = e.MakeBallot(ballotId, l1, l2, l3, i, 0, tally);
        e.doc.GetResultsFile()->AppendBallot(ballot);
    }
    CBallotResultDlg dlg(&e.doc);
    std::vector<std::string> statuses;
    // The observer is set after the constructor's load, so it hears the second load alone. That
    // load must replace the rows: 25 remain, not 50.
    dlg.SetStatusObserver([&](const std::string& text) { statuses.push_back(text); });
    dlg.LoadSelectedFile();
    std::vector<std::string> expected;
    // Ballots 10, 20 and 25 bring no text of their own, so 22 progress texts come before the
    // total.
    for (int i = 1; i < 25; ++i)
        if (i % 10 != 0)
            expected.push_back("Loading ballot " + std::to_string(i) + " of 25");
    expected.push_back("Total number of ballots 25");
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 25);
    // Before the election the list has the sixth column with file positions.
    ASSERT_EQ(dlg.List()->columnCount(), 6);
    EXPECT_EQ(dlg.List()->headerItem()->text(5), "Seq");
    EXPECT_TRUE(CreateTest(dlg)->isEnabled());
    EXPECT_NE(dlg.DetailText().find("Ballot " + std::to_string(ballotId) + "\r\n"), std::string::npos);
}

TEST(BallotResultDlg, ColumnClicksOrderTheRows) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    const auto [ballotId, l1, l2, l3] = e.BallotBoundaries()[0];
    (void)ballotId;
    (void)l3;
    const int big = static_cast<int>(0x90000000u);
    // File positions 0 to 3. Ballots 0 and 2 share id 5, ballots 1 and 3 share the id that is
    // negative when signed, and the levels 999 of ballot 3 are unknown to the election, which
    // gives it an empty name.
    WriteResults(e, "sort.brs", {Plain(5, l1, l2), Plain(big, l1, l2), Plain(5, l1, l2), Plain(big, 999, 999)});
    CBallotResultDlg dlg(&e.doc);
    Select(dlg, "sort.brs");
    ASSERT_EQ(dlg.Ballots().size(), 4u);
    // The test does not set the serials, so the expected order is taken from the loaded records.
    // Reversing it for the descending order is right as long as the serials differ, because rows
    // with equal keys keep their file order in both directions.
    std::vector<int> bySerial = {0, 1, 2, 3};
    std::stable_sort(bySerial.begin(), bySerial.end(),
                     [&](int a, int b) { return dlg.Ballots()[a].serial < dlg.Ballots()[b].serial; });
    std::vector<int> bySerialDown(bySerial.rbegin(), bySerial.rend());
    EXPECT_EQ(RowOrder(dlg), bySerial);

    struct Case {
        std::vector<int> clicks;
        std::vector<int> order;
    };
    // Each case starts from the sort column and direction the one before it left, beginning with
    // column 0 ascending after the load. Moving or removing a case changes what the later ones
    // should expect.
    const Case cases[] = {
        {{0}, bySerialDown},          // the sort column again: descending
        {{2}, {1, 3, 0, 2}},          // ballot id ascending, equal ids in file order
        {{2}, {0, 2, 1, 3}},          // and descending
        {{0}, bySerial},              // another column starts ascending
        {{0, 0}, bySerial},           // twice: back to ascending
        {{5}, {0, 1, 2, 3}},          // file order
        {{5}, {0, 1, 2, 3}},          // whatever the direction
        {{3}, {3, 0, 1, 2}},          // the empty name first
    };
    for (const Case& c : cases) {
        for (int column : c.clicks)
            dlg.OnColumnClick(column);
        EXPECT_EQ(RowOrder(dlg), c.order) << "after column " << c.clicks.back();
    }
    // Ids show as signed numbers; unknown level ids as empty names.
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(2), "-1879048192");
    // The last click left column 3 ascending, so row 0 is ballot 3 with its unknown level and row
    // 1 is ballot 0 with a known one.
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(3), "");
    EXPECT_NE(dlg.List()->topLevelItem(1)->text(3), "");
}

TEST(BallotResultDlg, CreateTestGivesEachPositionItsVotesAndSerialsContinue) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    Tally before;
    const auto boundaries = e.BallotBoundaries();
    {
        const auto [ballotId, l1, l2, l3] = boundaries[0];
        CBallotRecord ballot = e.MakeBallot(ballotId, l1, l2, l3, 0, 0, before);
        e.doc.GetResultsFile()->AppendBallot(ballot);
    }
    CBallotResultDlg dlg(&e.doc);
    ASSERT_TRUE(CreateTest(dlg)->isEnabled());
    CreateTest(dlg)->click();
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    ASSERT_TRUE(e.boxes.empty()) << e.boxes.front();

    // Expected: per boundary row, the choice at position j of each of its
    // issues gets j + 1 votes, then one ballot without a mark.
    Tally expected = before;
    std::size_t made = 0;
    // A ballot style named by several boundary rows is made again for each of them, hence the +=
    // on the votes. The check-in station differs and makes each style once.
    for (const auto& [ballotId, l1, l2, l3] : boundaries) {
        CBallotIssues issues;
        ASSERT_TRUE(e.ballotIssues.Lookup(CId(ballotId), issues));
        int most = 0;
        for (int i = 0; i < issues.Issues.GetSize(); ++i) {
            CIssueInfo info;
            e.issueInfo.Lookup(CId(issues.Issues[i].IssueID), info);
            most = std::max(most, info.Candidates.GetSize());
            for (int j = 0; j < info.Candidates.GetSize(); ++j)
                expected.votes[{info.IssueID, info.Candidates[j].ConsiderationID}] += j + 1;
        }
        // The issues of a ballot share its test ballots, so the longest issue decides. With most
        // at 3 that is 3 * 4 / 2 + 1 = 7: six marked ballots and the blank one.
        made += static_cast<std::size_t>(most * (most + 1) / 2 + 1);
    }
    expected.counted += static_cast<long>(made);
    ASSERT_EQ(dlg.Ballots().size(), made + 1);
    // Ballot 0 was appended before the button was pressed, so the first comparison checks that the
    // new serials carry on from a ballot already in the file.
    for (std::size_t i = 1; i < dlg.Ballots().size(); ++i)
        EXPECT_EQ(dlg.Ballots()[i].serial, CBallotResultsFile::NextSerial(dlg.Ballots()[i - 1].serial)) << i;
    EXPECT_EQ(e.doc.GetPublicCount(), static_cast<int>(made + 1));

    // The printed report gives a second view of the votes, apart from the dialog's list: it has to
    // show the first ballot's votes and the created ones added together.
    testsupport::TempDir dir;
    const PrintOutcome report = PrintReport(e, (dir / "r.txt").string(), false, CReportOptions{});
    ASSERT_TRUE(report.printed);
    EXPECT_EQ(ReportedChoiceLines(e, report.lines), ExpectedChoiceLines(e, expected));
}

TEST(BallotResultDlg, CreateTestOnlyForTheElectionsOwnFileBeforeTheElection) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // Needs a file system that tells case apart; elsewhere the target would already exist and
    // copy_file would throw. The copy has the same content, so the disabled button shows that the
    // exact file name counts.
    fs::copy_file(fs::path(e.ElectionFolder()) / "election.brs", fs::path(e.ElectionFolder()) / "ELECTION.BRS");
    {
        CBallotResultDlg dlg(&e.doc);
        ASSERT_EQ(Files(dlg)->count(), 2);
        EXPECT_EQ(Files(dlg)->currentText(), "ELECTION.BRS");
        EXPECT_FALSE(CreateTest(dlg)->isEnabled());
        Select(dlg, "election.brs");
        EXPECT_TRUE(CreateTest(dlg)->isEnabled());
    }
    // The first dialog is gone by now; the new status is checked on a dialog built after the
    // change.
    e.doc.SetPollStatus(5);
    e.doc.SetPollStatus(6);
    {
        CBallotResultDlg dlg(&e.doc);
        Select(dlg, "election.brs");
        EXPECT_FALSE(CreateTest(dlg)->isEnabled());
        // Five columns after the election: no file positions.
        EXPECT_EQ(dlg.List()->columnCount(), 5);
    }
}

TEST(BallotResultDlg, CheckInStationShowsItsTemplateWithoutCreateTest) {
    OpenElection e("general", ProgramVariant::CheckIn);
    ASSERT_TRUE(e.opened);
    Tally tally;
    const auto [ballotId, l1, l2, l3] = e.BallotBoundaries()[0];
    CBallotRecord challenged = e.MakeBallot(ballotId, l1, l2, l3, 0, 3, tally,
                                            "\"Roe\" \"Ann\" \"B\" \"1980\" \"2 Elm St\" \"City\" \"ST\" \"54321\"");
    // The ballot has to be appended before FreeRecordFiles closes the document's results file. The
    // dialog still shows it, so it reads the file from the folder by itself.
    e.doc.GetResultsFile()->AppendBallot(challenged);
    // The station's document keeps no results file open.
    e.doc.FreeRecordFiles();
    CBallotResultDlg dlg(&e.doc);
    EXPECT_NE(GetDlgItem(&dlg, CBallotResultDlg::IDC_LIST_CHECKIN), nullptr);
    EXPECT_NE(GetDlgItem(&dlg, CBallotResultDlg::IDC_DETAIL_CHECKIN), nullptr);
    EXPECT_EQ(GetDlgItem(&dlg, CBallotResultDlg::IDC_LIST), nullptr);
    ASSERT_NE(GetDlgItem(&dlg, CBallotResultDlg::IDC_IMPORT), nullptr);
    EXPECT_FALSE(GetDlgItem(&dlg, CBallotResultDlg::IDC_IMPORT)->isEnabled());
    // Off here with the record files freed, while CheckInStationCreatesEachBallotStyleOnce keeps
    // them and finds the button on.
    EXPECT_FALSE(CreateTest(dlg)->isEnabled());
    // rfind with position 0 tries the start of the text alone, which makes this a prefix test.
    EXPECT_EQ(dlg.DetailText().rfind("** CHALLENGED VOTER **\r\nSN:\t1000\r\nName:\tRoe, Ann B\r\n", 0), 0u);
    SavePng(dlg, "513-ballot-result.png");
}

TEST(BallotResultDlg, ShowsAChallengedBallotAndNothingWithoutAnElection) {
    {
        OpenElection e;
        ASSERT_TRUE(e.opened);
        Tally tally;
        const auto [ballotId, l1, l2, l3] = e.BallotBoundaries()[0];
        CBallotRecord challenged = e.MakeBallot(ballotId, l1, l2, l3, 0, 3, tally,
                                                "\"Roe\" \"Ann\" \"B\" \"1980\" \"2 Elm St\" \"City\" \"ST\" \"54321\"");
        e.doc.GetResultsFile()->AppendBallot(challenged);
        CBallotResultDlg dlg(&e.doc);
        EXPECT_EQ(dlg.DetailText().rfind("** CHALLENGED VOTER **", 0), 0u);
        SavePng(dlg, "192-ballot-result-challenged.png");
    }
    // With no election opened the dialog must still build, with no files, no rows and the button
    // off.
    CElectionDoc closed;
    CBallotResultDlg dlg(&closed);
    EXPECT_EQ(Files(dlg)->count(), 0);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_FALSE(CreateTest(dlg)->isEnabled());
}

// The station makes the ballots of each ballot style once, with the levels
// of the first boundary row that names it, on the worker of its progress dialog.
TEST(BallotResultDlg, CheckInStationCreatesEachBallotStyleOnce) {
    OpenElection e("general", ProgramVariant::CheckIn);
    ASSERT_TRUE(e.opened);
    CBallotResultDlg dlg(&e.doc);
    ASSERT_TRUE(CreateTest(dlg)->isEnabled());
    CreateTest(dlg)->click();
    ASSERT_TRUE(e.boxes.empty()) << e.boxes.front();

    // emplace refuses a ballot id it already holds, so the first row's levels stay. The map sorts
    // by id, so styles keeps the order of first appearance, which the final comparison depends on.
    std::map<int, std::tuple<int, int, int>> firstLevels;
    std::vector<int> styles;
    for (const auto& [ballotId, l1, l2, l3] : e.BallotBoundaries())
        if (firstLevels.emplace(ballotId, std::make_tuple(l1, l2, l3)).second)
            styles.push_back(ballotId);
    std::vector<std::tuple<int, int, int, int>> expected;
    for (int ballotId : styles) {
        CBallotIssues issues;
        ASSERT_TRUE(e.ballotIssues.Lookup(CId(ballotId), issues));
        int most = 0;
        for (int i = 0; i < issues.Issues.GetSize(); ++i) {
            CIssueInfo info;
            e.issueInfo.Lookup(CId(issues.Issues[i].IssueID), info);
            most = std::max(most, info.Candidates.GetSize());
        }
        const auto [l1, l2, l3] = firstLevels[ballotId];
        for (int n = 0; n < most * (most + 1) / 2 + 1; ++n)
            expected.emplace_back(ballotId, l1, l2, l3);
    }
    // The results file starts without ballots, so the list holds the created ones and nothing
    // else, and is compared in file order.
    std::vector<std::tuple<int, int, int, int>> made;
    for (const CBallotRecord& b : dlg.Ballots())
        made.emplace_back(b.BallotID, b.Level1ID, b.Level2ID, b.Level3ID);
    EXPECT_EQ(made, expected);
}
