/*
 * Tests the dialog from which the totals report is printed: its three level combos, where a choice
 * at one level fills or empties those below, and the caption of its print button. The controls are
 * found by id and driven as a user would, with StateOf to read a combo and Choose to change it. A
 * report runner put in place of the printing records the options passed on. The dialogs work on
 * the document of an OpenElection, which has to outlive them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ReportFixture.h"
#include "election/Level2Set.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/ReportingDlg.h"

using namespace reporttest;

namespace {

// count includes the entry "All", so a level with nothing to choose has a count of 1.
struct ComboState {
    int count;
    bool visible;
    bool enabled;
    bool operator==(const ComboState&) const = default;
};

// Lets GoogleTest print the values when a comparison of two states fails.
std::ostream& operator<<(std::ostream& out, const ComboState& s) {
    return out << "{" << s.count << ", " << s.visible << ", " << s.enabled << "}";
}

// Also checks that "All" is the current entry, so it suits a combo in which nothing else is
// chosen. isVisibleTo tells whether a control would show together with the dialog; isVisible would
// be false as long as the dialog itself is not on screen.
ComboState StateOf(CReportingDlg& dlg, int combo, int caption) {
    auto* box = static_cast<QComboBox*>(GetDlgItem(&dlg, combo));
    EXPECT_EQ(box->itemText(0), "All");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(GetDlgItem(&dlg, caption)->isVisibleTo(&dlg), box->isVisibleTo(&dlg));
    return {box->count(), box->isVisibleTo(&dlg), box->isEnabled()};
}

void Choose(CReportingDlg& dlg, int combo, int index) {
    auto* box = static_cast<QComboBox*>(GetDlgItem(&dlg, combo));
    // Setting the index in code does not emit activated, so the signal is sent by hand to reach
    // the dialog's handler.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

int Level2Count(OpenElection& e, int level1) {
    CLevel2Set set(e.doc.GetDatabase());
    set.OpenForLevel(level1, -1);
    return static_cast<int>(set.GetRecordCount());
}

}  // namespace

TEST(ReportingDlg, LevelCombosFollowTheChoiceAndPrintPassesItOn) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    CReportingDlg dlg(&e.doc, "/dev/lp0", true);
    const ComboState hidden{1, false, false};
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL1, CReportingDlg::IDC_LEVEL1_CAPTION), (ComboState{3, true, true}));
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL2, CReportingDlg::IDC_LEVEL2_CAPTION), hidden);
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL3, CReportingDlg::IDC_LEVEL3_CAPTION), hidden);
    SavePng(dlg, "502-reporting.png");

    auto* level1 = static_cast<QComboBox*>(GetDlgItem(&dlg, CReportingDlg::IDC_LEVEL1));
    // The entry's data holds the database id of the level, which the precinct count and the report
    // options below are checked against.
    const int district = level1->itemData(2).toInt();
    Choose(dlg, CReportingDlg::IDC_LEVEL1, 2);
    const int precincts = Level2Count(e, district);
    ASSERT_GT(precincts, 0);
    // The precincts of the district and the entry "All".
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL2, CReportingDlg::IDC_LEVEL2_CAPTION),
              (ComboState{precincts + 1, true, true}));
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL3, CReportingDlg::IDC_LEVEL3_CAPTION), hidden);
    Choose(dlg, CReportingDlg::IDC_LEVEL2, 1);
    EXPECT_EQ(static_cast<QComboBox*>(GetDlgItem(&dlg, CReportingDlg::IDC_LEVEL2))->currentIndex(), 1);
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL3, CReportingDlg::IDC_LEVEL3_CAPTION), hidden);
    // Back to "All": the lower levels hold only "All" again.
    Choose(dlg, CReportingDlg::IDC_LEVEL1, 0);
    EXPECT_EQ(StateOf(dlg, CReportingDlg::IDC_LEVEL2, CReportingDlg::IDC_LEVEL2_CAPTION), hidden);

    std::vector<std::tuple<std::string, bool, CReportOptions>> printed;
    dlg.SetReportRunner([&](CElectionDoc* doc, const std::string& port, bool reverse, const CReportOptions& o) {
        EXPECT_EQ(doc, &e.doc);
        printed.emplace_back(port, reverse, o);
        return 1;
    });
    Choose(dlg, CReportingDlg::IDC_LEVEL1, 2);
    Choose(dlg, CReportingDlg::IDC_LEVEL2, 1);
    static_cast<QCheckBox*>(GetDlgItem(&dlg, CReportingDlg::IDC_LONG_REPORT))->setChecked(true);
    static_cast<QPushButton*>(GetDlgItem(&dlg, CReportingDlg::IDC_PRINT_TOTALS))->click();
    // The second report follows a return to "All" after a precinct was chosen, so a level2 of -1
    // shows that the old choice was dropped. The long report box stays ticked from the first.
    Choose(dlg, CReportingDlg::IDC_LEVEL1, 0);
    static_cast<QCheckBox*>(GetDlgItem(&dlg, CReportingDlg::IDC_WRITE_IN_NAMES))->setChecked(true);
    static_cast<QPushButton*>(GetDlgItem(&dlg, CReportingDlg::IDC_PRINT_TOTALS))->click();
    ASSERT_EQ(printed.size(), 2u);

    const auto& [port, reverse, first] = printed[0];
    EXPECT_EQ(port, "/dev/lp0");
    EXPECT_TRUE(reverse);
    EXPECT_EQ(first.level1, district);
    EXPECT_EQ(first.level1Name, level1->itemText(2).toStdString());
    EXPECT_NE(first.level2, -1);
    EXPECT_EQ(first.level3, -1);
    EXPECT_EQ(first.level3Name, "All");
    EXPECT_TRUE(first.longReport);
    EXPECT_FALSE(first.includeWriteInNames);
    const CReportOptions& second = std::get<2>(printed[1]);
    EXPECT_EQ(second.level1, -1);
    EXPECT_EQ(second.level2, -1);
    EXPECT_EQ(second.level1Name, "All");
    EXPECT_TRUE(second.longReport);
    EXPECT_TRUE(second.includeWriteInNames);
    EXPECT_EQ(dlg.result(), 0);  // printing leaves the dialog open
}

TEST(ReportingDlg, ButtonNamesTheZeroReportUntilTheFirstBallot) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // Builds a new dialog on each call, so the caption reflects the results file at that moment.
    auto buttonText = [&] {
        CReportingDlg dlg(&e.doc, "", false);
        return static_cast<QPushButton*>(GetDlgItem(&dlg, CReportingDlg::IDC_PRINT_TOTALS))->text().toStdString();
    };
    EXPECT_EQ(buttonText(), "Print Zero Report");
    Tally tally;
    CBallotRecord ballot = e.MakeBallot(std::get<0>(e.BallotBoundaries()[0]), std::get<1>(e.BallotBoundaries()[0]),
                                        std::get<2>(e.BallotBoundaries()[0]), std::get<3>(e.BallotBoundaries()[0]), 0,
                                        0, tally);
    e.doc.GetResultsFile()->AppendBallot(ballot);
    EXPECT_EQ(buttonText(), "Print Totals Report");
}

TEST(ReportingDlg, WithoutAResultsFileTheButtonNamesTheTotalsReport) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // The check-in station's document keeps no results file open.
    e.doc.FreeRecordFiles();
    CReportingDlg dlg(&e.doc, "", false);
    EXPECT_EQ(static_cast<QPushButton*>(GetDlgItem(&dlg, CReportingDlg::IDC_PRINT_TOTALS))->text(),
              "Print Totals Report");
}
