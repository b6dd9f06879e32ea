/*
 * Runs the audit dialog over an election folder opened by the fixture and checks its mode, file
 * list, button label and text together. The dialog starts on the audit logs, and a click on the
 * toggle swaps both the listed files and the text for the other kind. Error messages the dialog
 * raises are collected in the fixture's boxes, so an empty list there means that nothing was
 * reported.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ReportFixture.h"
#include "election/VoterHistoryFile.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/ViewAuditDlg.h"

using namespace reporttest;

namespace {

// Only text closed by CR LF counts as a line: "a\r\nb" gives just "a", and an empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

QComboBox* Files(CViewAuditDlg& dlg) {
    return static_cast<QComboBox*>(GetDlgItem(&dlg, CViewAuditDlg::IDC_FILES));
}

QPushButton* Toggle(CViewAuditDlg& dlg) {
    return static_cast<QPushButton*>(GetDlgItem(&dlg, CViewAuditDlg::IDC_TOGGLE));
}

}  // namespace

TEST(ViewAuditDlg, ShowsEachEntryAndTogglesToTheVoterHistory) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // A newly opened election already holds two audit entries, as the damaged file test shows, so
    // this one becomes the third, audit[2].
    e.doc.WriteAudit("Polls opened");
    {
        // The inner scope destroys the history object before the dialog is built and reads the
        // same folder.
        CVoterHistoryFile history(e.doc.GetElectionHeader(), e.ElectionFolder(), "");
        history.Open(CRedundantRecordFile::modeOpenExisting);
        CByteArray payload;
        AppendString(payload, "\"Doe\" \"Jane\"");
        AppendInt32(payload, 7);
        history.AppendRecord(payload);
    }

    CViewAuditDlg dlg(&e.doc);
    EXPECT_EQ(dlg.Mode(), CViewAuditDlg::kAuditLogs);
    EXPECT_EQ(Files(dlg)->count(), 1);
    EXPECT_EQ(Files(dlg)->currentText(), "election.adt");
    const std::vector<std::string> audit = Lines(dlg.Text());
    ASSERT_EQ(audit.size(), 3u);
    EXPECT_NE(audit[0].find(" - **** START OF AUDIT FILE ****"), std::string::npos);
    EXPECT_NE(audit[2].find(" - Polls opened"), std::string::npos);
    // The button names the mode a click leads to, not the one being shown.
    EXPECT_EQ(Toggle(dlg)->text(), "Voter History");
    SavePng(dlg, "509-audit.png");

    Toggle(dlg)->click();
    EXPECT_EQ(dlg.Mode(), CViewAuditDlg::kVoterHistory);
    EXPECT_EQ(Toggle(dlg)->text(), "Audit");
    EXPECT_EQ(Files(dlg)->currentText(), "election.vhs");
    EXPECT_EQ(Lines(dlg.Text()), std::vector<std::string>{"Voter: \"Doe\" \"Jane\" - Ballot 7"});
    SavePng(dlg, "509-voter-history.png");

    Toggle(dlg)->click();
    EXPECT_EQ(dlg.Mode(), CViewAuditDlg::kAuditLogs);
    EXPECT_EQ(Toggle(dlg)->text(), "Voter History");
    EXPECT_EQ(Lines(dlg.Text()).size(), 3u);
    EXPECT_TRUE(e.boxes.empty());
}

// A damaged file shows its error and an empty text, never the text of the
// file shown before under the new name; the dialog goes on with the others.
TEST(ViewAuditDlg, DamagedFileShowsItsErrorAndNoText) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // The name sorts after election.adt, so the damaged file takes index 1 and the dialog still
    // opens on the good one.
    testsupport::WriteFileBytes(fs::path(e.ElectionFolder()) / "zz damaged.adt", std::string(300, '\x5a'));
    CViewAuditDlg dlg(&e.doc);
    ASSERT_EQ(Files(dlg)->count(), 2);
    EXPECT_EQ(Lines(dlg.Text()).size(), 2u);
    Files(dlg)->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to
    // emit it itself.
    emit Files(dlg)->activated(1);
    ASSERT_EQ(e.boxes.size(), 1u);
    EXPECT_NE(e.boxes[0].find("zz damaged.adt"), std::string::npos) << e.boxes[0];
    EXPECT_EQ(dlg.Text(), "");
    EXPECT_TRUE(static_cast<QPlainTextEdit*>(GetDlgItem(&dlg, CViewAuditDlg::IDC_TEXT))->toPlainText().isEmpty());
}

TEST(ViewAuditDlg, FolderWithoutFilesOfTheKindShowsNothing) {
    OpenElection e;
    ASSERT_TRUE(e.opened);
    // Only the voter history goes; the audit log stays, so the empty list can appear only after
    // the toggle.
    fs::remove(fs::path(e.ElectionFolder()) / "election.vhs");
    CViewAuditDlg dlg(&e.doc);
    Toggle(dlg)->click();
    EXPECT_EQ(Files(dlg)->count(), 0);
    EXPECT_EQ(dlg.Text(), "");
    EXPECT_TRUE(e.boxes.empty());
}
