// The check-in dialog's level boxes each have a caption: the election's level
// names, and where the host gave none, the level's own word.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <sqlite3.h>

#include "StationFixture.h"

using station::Sample;
using station::Station;

namespace {

QString Caption(const CCheckInDlg& dialog, int id) {
    return static_cast<QLabel*>(dialog.Control(id))->text();
}

void Sql(const std::string& database, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace

TEST(CheckInCaptions, EachLevelBoxShownHasItsName) {
    Station s;
    s.PutOnMedia(Sample("general"));
    {
        // Build Election stores no level names: the level's own words.
        auto dialog = s.Start();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->Combo(CCheckInDlg::IDC_LEVEL2)->isVisibleTo(dialog.get()));
        EXPECT_EQ(Caption(*dialog, CCheckInDlg::IDC_LEVEL1_CAPTION), "Precinct");
        EXPECT_EQ(Caption(*dialog, CCheckInDlg::IDC_LEVEL2_CAPTION), "Split");
        EXPECT_EQ(Caption(*dialog, CCheckInDlg::IDC_LEVEL3_CAPTION), "Block");
    }
    // The election's own names, rich text shown as its words; one left out
    // keeps the level's word.
    Sql(s.ElectionFolder() + "election.mdb",
        "UPDATE [Election Text] SET [Level1Name] = 'District', "
        "[Level2Name] = '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Precinct\\b0}', [Level3Name] = ''");
    auto dialog = s.Start();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Caption(*dialog, CCheckInDlg::IDC_LEVEL1_CAPTION), "District");
    EXPECT_EQ(Caption(*dialog, CCheckInDlg::IDC_LEVEL2_CAPTION), "Precinct");
    EXPECT_EQ(Caption(*dialog, CCheckInDlg::IDC_LEVEL3_CAPTION), "Block");
}
