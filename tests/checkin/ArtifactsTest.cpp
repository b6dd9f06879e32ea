// Pictures of the station's windows and fuzz seeds from its files, left in
// build/artifacts/ for a person (and the fuzzers) to use.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "StationFixture.h"
#include "checkin/LoadResultsDlg.h"
#include "checkin/VoterInfoDlg.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "terminal/splash/SplashWnd.h"

namespace fs = std::filesystem;
using station::Sample;
using station::Station;

namespace {

// Walks one station through a check-in on a sample election, saving a picture of each window on
// the way and copying files it used or produced as fuzz seeds. The steps build on each other: the
// election goes on the medium before the station starts, and the open document supplies the header
// for a terminal results file, which the load dialog then brings into the election folder. Save
// creates the target folder itself and reports an empty picture separately from a failed write.
void Save(QWidget& window, const std::string& name) {
    const fs::path path = testsupport::ArtifactPath("checkin/" + name + ".png");
    fs::create_directories(path.parent_path());
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull()) << name;
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()))) << name;
}

}  // namespace

TEST(CheckInArtifacts, WindowsAndSeeds) {
    Station s;
    const electiongen::Election e = Sample("closed-primary");
    s.PutOnMedia(e);
    testsupport::SaveFuzzSeed("download", "closed-primary-v5.dld", testsupport::ReadFileBytes(s.media / "election.dld"));
    auto dialog = s.Start("ANNIE");
    ASSERT_TRUE(dialog);
    dialog->OnAllowAudira();
    dialog->OnAllowMagnify();
    QComboBox* level1 = dialog->Combo(CCheckInDlg::IDC_LEVEL1);
    level1->setCurrentIndex(level1->findText("North Marlow"));
    // Setting the index or the text from code is not a user's action, so the test calls the
    // dialog's handlers itself after each change.
    dialog->OnSelChangeLevel1();
    static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID))->setText("V-20260617");
    dialog->OnChangeVoterId();
    Save(*dialog, "CheckInDlg");

    CVoterInfoDlg info(dialog.get());
    const char* const typed[] = {"Doe", "Jane", "Q", "1970", "1 Main Street", "Marlow", "OH", "44301"};
    for (int i = 0; i < 8; ++i)
        info.Edit(i)->setText(typed[i]);
    Save(info, "VoterInfoDlg");

    {
        CCardWaitDlg box(nullptr);
        box.SetStatus("Insert the Passlet for Processing");
        Save(box, "CardWaitDlg");
    }

    // A terminal's results on the medium, loaded.
    CElectionHeader header;
    // The header comes from the station's own document, so the results file made from it describes
    // the same election.
    ASSERT_TRUE(dialog->GetDocument()->ReadElectionHeader(header));
    header.pollStatus = 6;
    {
        // The inner scope ends the life of the results object before the load dialog looks for its
        // file on the medium.
        CBallotResultsFile results(header, s.media.folder(), "", CBallotResultsFile::Station::terminal);
        results.Open(CRedundantRecordFile::modeCreateFile);
        CBallotRecord ballot;
        ballot.Init(1, 1, 501, -1, 0, 0, 0, "");
        ballot.AppendVoteBit(true);
        results.AppendBallot(ballot);
    }
    CLoadResultsDlg load(dialog->GetDocument(), dialog.get());
    load.OnLoad();
    // Stops the test unless exactly one file was loaded, since the first name is used below.
    ASSERT_EQ(load.List()->count(), 1);
    Save(load, "LoadResultsDlg");
    const std::string loaded = s.ElectionFolder() + load.Names().at(0);
    // This seed is the copy in the election folder after loading, not the file written to the
    // medium above.
    testsupport::SaveFuzzSeed("recordfile", "station-loaded.brs", testsupport::ReadFileBytes(loaded));
    testsupport::SaveFuzzSeed("recordfile", "station-audit.adt",
                              testsupport::ReadFileBytes(s.ElectionFolder() + "election.adt"));

    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // The picture is taken from the live window, so hiding it comes last.
    Save(*CSplashWnd::Current(), "Splash");
    CSplashWnd::HideSplashScreen();
}
