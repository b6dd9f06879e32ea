/*
 * Tests the dialog that lists challenged voters' ballots and lets an official decide whether they
 * count. A fixture opens an election and writes two results files with known flags; the tests
 * press the dialog's buttons by id and read the files again through CBallotResultsFile. The flag
 * value 1 keeps a ballot out of the totals, so a decision turns 3 into 2 or back. Decisions stay
 * in the dialog until OK or a change of file writes them. The dialog works on the fixture's
 * document, so the fixture has to outlive it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "ReportSupport.h"
#include "election/BallotResultsFile.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/ChallengedVotersDlg.h"

using namespace reporttest;

namespace {

const char* const kFirst = "VC1 CB1 DL3.brs";
const char* const kSecond = "VC2 CB1 DL3.brs";

// The registration text of a ballot: eight quoted fields parted by blanks. Voter("Abe") shows in
// the list as "Abe, Ann B", "1980", "2 Elm St" and "City, ST, 54321".
std::string Voter(const std::string& last) {
    return "\"" + last + "\" \"Ann\" \"B\" \"1980\" \"2 Elm St\" \"City\" \"ST\" \"54321\"";
}

// Results files of two terminals, each main copy alone: ballots with flags
// 0, 3 (Abe), 2 (Bea), 3 (Cal) in the first, one 3 (Dee) in the second.
struct ChallengedFixture {
    explicit ChallengedFixture(ProgramVariant variant = ProgramVariant::Terminal) : e("general", variant) {
        Write(kFirst, {{0, ""}, {3, "Abe"}, {2, "Bea"}, {3, "Cal"}});
        Write(kSecond, {{3, "Dee"}});
    }
    void Write(const std::string& name, const std::vector<std::pair<int, std::string>>& ballots) {
        CBallotResultsFile file(e.doc.GetElectionHeader(), e.ElectionFolder(), "",
                                IsCheckInStation() ? CBallotResultsFile::Station::checkIn
                                                   : CBallotResultsFile::Station::terminal);
        file.Open(CRedundantRecordFile::modeCreateFile, name);
        // A copy, not a reference: BallotBoundaries() returns a temporary vector that is gone
        // after this statement.
        const auto [ballotId, l1, l2, l3] = e.BallotBoundaries()[0];
        int i = 0;
        for (const auto& [flags, last] : ballots) {
            CBallotRecord ballot = e.MakeBallot(ballotId, l1, l2, l3, i++, flags, tally, last.empty() ? "" : Voter(last));
            file.AppendBallot(ballot);
        }
    }
    // The flags of every ballot in a file, in file order.
    std::vector<int> Flags(const std::string& name) {
        CBallotResultsFile file(e.doc.GetElectionHeader(), e.ElectionFolder(), "");
        file.Open(CRedundantRecordFile::modeOpenExisting, name);
        std::vector<int> flags;
        // Records are numbered from 1, so a file of four ballots is read as 1 to 4.
        for (int r = 1; r <= file.GetHeader().recordCount; ++r) {
            CBallotRecord ballot;
            file.ReadBallot(r, ballot, CRedundantRecordFile::mainCopy);
            flags.push_back(ballot.flags);
        }
        return flags;
    }
    OpenElection e;
    Tally tally;
};

QComboBox* Files(CChallengedVotersDlg& dlg) {
    return static_cast<QComboBox*>(GetDlgItem(&dlg, CChallengedVotersDlg::IDC_FILES));
}

std::vector<std::string> Column(CChallengedVotersDlg& dlg, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
        texts.push_back(dlg.List()->topLevelItem(i)->text(column).toStdString());
    return texts;
}

// Clears first, so that rows selected for an earlier action do not join the next one; an empty
// list of rows leaves nothing selected.
void SelectRows(CChallengedVotersDlg& dlg, const std::vector<int>& rows) {
    dlg.List()->clearSelection();
    for (int row : rows)
        dlg.List()->topLevelItem(row)->setSelected(true);
}

void Press(CChallengedVotersDlg& dlg, int id) {
    static_cast<QPushButton*>(GetDlgItem(&dlg, id))->click();
}

void SwitchTo(CChallengedVotersDlg& dlg, const std::string& name) {
    const int index = Files(dlg)->findText(QString::fromStdString(name));
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    Files(dlg)->setCurrentIndex(index);
    emit Files(dlg)->activated(index);
}

}  // namespace

TEST(ChallengedVotersDlg, ListsChallengedBallotsWithTheirRegistration) {
    ChallengedFixture f;
    ASSERT_TRUE(f.e.opened);
    CChallengedVotersDlg dlg(&f.e.doc);
    ASSERT_GE(Files(dlg)->count(), 3);
    EXPECT_EQ(Files(dlg)->currentText(), kFirst);  // names sort before "election.brs"
    EXPECT_EQ(Column(dlg, 0), (std::vector<std::string>{"Abe, Ann B", "Bea, Ann B", "Cal, Ann B"}));
    EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"1980", "1980", "1980"}));
    EXPECT_EQ(Column(dlg, 2), (std::vector<std::string>{"2 Elm St", "2 Elm St", "2 Elm St"}));
    EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"City, ST, 54321", "City, ST, 54321", "City, ST, 54321"}));
    // Flags 3 read as No and flags 2 as Yes: Bea's challenged ballot already counts.
    EXPECT_EQ(Column(dlg, 4), (std::vector<std::string>{"No", "Yes", "No"}));
    EXPECT_EQ(dlg.List()->headerItem()->text(4), "Count");
    EXPECT_EQ(dlg.List()->selectionMode(), QAbstractItemView::SingleSelection);
    SavePng(dlg, "510-challenged-terminal.png");
    // The election's own file holds none: an empty list, and OK saves nothing.
    SwitchTo(dlg, "election.brs");
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_FALSE(dlg.Changed());
}

// Decisions against the file: how each program's buttons change the flags,
// and whether OK, Cancel or a change of file writes them.
TEST(ChallengedVotersDlg, DecisionsReachTheFileOnlyWhenKept) {
    enum class End { Ok, Cancel, Switch };
    struct Action {
        std::vector<int> rows;
        int button;
    };
    struct Case {
        const char* what;
        ProgramVariant program;
        std::vector<Action> actions;
        End end;
        std::vector<int> flags;  // of the first file afterwards
    };
    const ProgramVariant terminal = ProgramVariant::Terminal, station = ProgramVariant::CheckIn;
    const int count = CChallengedVotersDlg::IDC_COUNT, accept = CChallengedVotersDlg::IDC_ACCEPT,
              reject = CChallengedVotersDlg::IDC_REJECT;
    // Row numbers skip the unchallenged first ballot, so row 0 is Abe in record 2. The terminal's
    // one button toggles: a press takes Abe from 3 to 2, a second press back to 3. The station's
    // two buttons set a state, accept 2 and reject 3, for the whole selection, so accepting rows 0
    // and 2 turns {0, 3, 2, 3} into {0, 2, 2, 2}.
    const Case cases[] = {
        {"count counts", terminal, {{{0}, count}}, End::Ok, {0, 2, 2, 3}},
        {"count twice", terminal, {{{0}, count}, {{0}, count}}, End::Ok, {0, 3, 2, 3}},
        {"count an accepted one", terminal, {{{1}, count}}, End::Ok, {0, 3, 3, 3}},
        {"count takes the first selected only", terminal, {{{2}, count}}, End::Switch, {0, 3, 2, 2}},
        {"cancel keeps the file", terminal, {{{0}, count}}, End::Cancel, {0, 3, 2, 3}},
        {"no row selected", terminal, {{{}, count}}, End::Ok, {0, 3, 2, 3}},
        {"accept several", station, {{{0, 2}, accept}}, End::Ok, {0, 2, 2, 2}},
        {"reject an accepted one", station, {{{1}, reject}}, End::Switch, {0, 3, 3, 3}},
        {"accept then reject", station, {{{0, 1, 2}, accept}, {{2}, reject}}, End::Ok, {0, 2, 2, 3}},
        {"station cancel", station, {{{0, 1, 2}, accept}}, End::Cancel, {0, 3, 2, 3}},
    };
    for (const Case& c : cases) {
        ChallengedFixture f(c.program);
        ASSERT_TRUE(f.e.opened) << c.what;
        const std::string secondBefore = testsupport::ReadFileBytes(fs::path(f.e.ElectionFolder()) / kSecond);
        const auto sizeBefore = fs::file_size(fs::path(f.e.ElectionFolder()) / kFirst);
        CChallengedVotersDlg dlg(&f.e.doc);
        for (const Action& action : c.actions) {
            SelectRows(dlg, action.rows);
            Press(dlg, action.button);
        }
        // 1 is the id of OK and 2 that of Cancel, as in Windows dialogs.
        if (c.end == End::Ok)
            Press(dlg, 1);
        else if (c.end == End::Cancel)
            Press(dlg, 2);
        else
            SwitchTo(dlg, kSecond);
        EXPECT_EQ(f.Flags(kFirst), c.flags) << c.what;
        // A decision replaces the record in place, so the file neither grows nor shrinks.
        EXPECT_EQ(fs::file_size(fs::path(f.e.ElectionFolder()) / kFirst), sizeBefore) << c.what;
        EXPECT_EQ(testsupport::ReadFileBytes(fs::path(f.e.ElectionFolder()) / kSecond), secondBefore) << c.what;
        if (c.end == End::Switch) {
            EXPECT_EQ(Column(dlg, 0), std::vector<std::string>{"Dee, Ann B"}) << c.what;
            EXPECT_FALSE(dlg.Changed());
        }
        // The message after << is built only if the check fails, which means there is a box, so
        // front() has an element to return.
        EXPECT_TRUE(f.e.boxes.empty()) << c.what << ": " << f.e.boxes.front();
    }
}

// Only the flags of the decided ballot change: every other record keeps its
// bytes, and the decided one decodes to the same ballot but for its flags.
TEST(ChallengedVotersDlg, OtherRecordsStayByteIdentical) {
    ChallengedFixture f(ProgramVariant::CheckIn);
    ASSERT_TRUE(f.e.opened);
    const fs::path path = fs::path(f.e.ElectionFolder()) / kFirst;
    const std::string before = testsupport::ReadFileBytes(path);
    std::vector<CBallotRecord> ballotsBefore;
    {
        // The inner scope ends this reader before the dialog works on the same file.
        CBallotResultsFile file(f.e.doc.GetElectionHeader(), f.e.ElectionFolder(), "");
        file.Open(CRedundantRecordFile::modeOpenExisting, kFirst);
        for (int r = 1; r <= 4; ++r)
            file.ReadBallot(r, ballotsBefore.emplace_back(), CRedundantRecordFile::mainCopy);
    }
    CChallengedVotersDlg dlg(&f.e.doc);
    SavePng(dlg, "510-challenged-station.png");
    SelectRows(dlg, {2});
    Press(dlg, CChallengedVotersDlg::IDC_ACCEPT);
    Press(dlg, 1);
    const std::string after = testsupport::ReadFileBytes(path);
    // Equal sizes are a condition for the comparison below: std::mismatch with three iterators
    // reads the second range as far as the first one goes.
    ASSERT_EQ(after.size(), before.size());
    // The bytes that changed lie within one stretch: the record of ballot 4.
    const std::size_t first = std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin();
    const std::size_t last = before.size() - static_cast<std::size_t>(
        std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first - before.rbegin());
    ASSERT_LT(first, last);
    CBallotResultsFile file(f.e.doc.GetElectionHeader(), f.e.ElectionFolder(), "");
    file.Open(CRedundantRecordFile::modeOpenExisting, kFirst);
    for (int r = 1; r <= 4; ++r) {
        CBallotRecord ballot;
        file.ReadBallot(r, ballot, CRedundantRecordFile::mainCopy);
        // The earlier content with the one permitted difference: row 2 is Cal in record 4,
        // accepted from 3 to 2.
        CBallotRecord expected = ballotsBefore[static_cast<std::size_t>(r - 1)];
        if (r == 4)
            expected.flags = 2;
        EXPECT_TRUE(ballot == expected) << r;
        EXPECT_EQ(ballot.serial, expected.serial) << r;
        EXPECT_EQ(ballot.voterSerial, expected.voterSerial) << r;
        EXPECT_EQ(ballot.challengedVoterText, expected.challengedVoterText) << r;
    }
    // Records 1 to 3 lie before the changed stretch.
    EXPECT_GT(last - first, 0u);
    EXPECT_GT(first, before.size() / 2);
}

TEST(ChallengedVotersDlg, AnAcceptedBallotCountsInTheReport) {
    ChallengedFixture f;
    ASSERT_TRUE(f.e.opened);
    testsupport::TempDir dir;
    // The line at index 10 holds the ballot counter; a shorter report gives an empty string, which
    // fails the comparison instead of reading past the end.
    auto counter = [&] {
        const PrintOutcome report = PrintReport(f.e, (dir / "r.txt").string(), false, CReportOptions{});
        EXPECT_TRUE(report.printed);
        return report.lines.size() > 10 ? report.lines[10] : std::string();
    };
    EXPECT_EQ(counter(), "   Election           2");  // ballots with flags 0 and 2
    {
        CChallengedVotersDlg dlg(&f.e.doc);
        SelectRows(dlg, {0});
        Press(dlg, CChallengedVotersDlg::IDC_COUNT);
        Press(dlg, 1);
    }
    EXPECT_EQ(counter(), "   Election           3");
}

TEST(ChallengedVotersDlg, ADamagedFileEndsTheStartWithItsError) {
    ChallengedFixture f;
    ASSERT_TRUE(f.e.opened);
    // 'A' sorts before "VC1", so the damaged file comes first in the list and is the one the
    // dialog meets at its start.
    testsupport::WriteFileBytes(fs::path(f.e.ElectionFolder()) / "A damaged.brs", std::string(200, 'x'));
    CChallengedVotersDlg dlg(&f.e.doc);
    EXPECT_TRUE(dlg.StartFailed());
    // Nothing here closes the dialog, so DoModal has to return by itself after a failed start;
    // otherwise the test would hang.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(f.e.boxes.size(), 1u);
    EXPECT_NE(f.e.boxes[0].find("A damaged.brs"), std::string::npos) << f.e.boxes[0];
}
