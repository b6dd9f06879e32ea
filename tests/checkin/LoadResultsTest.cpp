// Loading terminals' results files from their media into the station.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "StationFixture.h"
#include "checkin/LoadResultsDlg.h"
#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"

namespace fs = std::filesystem;
using station::Sample;
using station::Station;
using station::TerminalHeader;
using station::WriteTerminalResults;
using testsupport::ReadFileBytes;

namespace {

const std::string kNoResults = "Disk not inserted or no results on disk";

struct LoadFixture {
    Station s;
    electiongen::Election election = Sample("minimal");
    std::unique_ptr<CCheckInDlg> station;
    std::unique_ptr<CLoadResultsDlg> dialog;

    LoadFixture() {
        s.PutOnMedia(election);
        station = s.Start();
        EXPECT_TRUE(station);
        dialog = std::make_unique<CLoadResultsDlg>(station->GetDocument());
    }
    void Click(int id) { static_cast<QPushButton*>(GetDlgItem(dialog.get(), id))->click(); }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < dialog->List()->count(); ++i)
            lines << dialog->List()->item(i)->text();
        return lines;
    }
    CElectionHeader Terminal(int counterBatch) {
        CElectionHeader h = TerminalHeader(election);
        h.CounterBatchKey = 64000 + counterBatch;
        h.CounterBatchId = counterBatch;
        return h;
    }
    std::string NameOf(const CElectionHeader& h) const {
        return CLoadResultsDlg::LoadedName(h.VoteCenterKey, h.CounterBatchKey, h.DownloadVersion);
    }
    fs::path Loaded(const CElectionHeader& h) const { return fs::path(s.ElectionFolder()) / NameOf(h); }
    bool DeleteEnabled() { return GetDlgItem(dialog.get(), CLoadResultsDlg::IDC_DELETE)->isEnabled(); }
};

}  // namespace

TEST(LoadResults, LoadsEachTerminalUnderItsOwnName) {
    LoadFixture f;
    EXPECT_TRUE(f.Lines().isEmpty());
    EXPECT_FALSE(f.DeleteEnabled());

    const CElectionHeader one = f.Terminal(1), two = f.Terminal(2);
    WriteTerminalResults(f.s.media.path(), one, 2);
    f.Click(CLoadResultsDlg::IDC_LOAD);
    WriteTerminalResults(f.s.media.path(), two, 3);
    f.Click(CLoadResultsDlg::IDC_LOAD);
    const int version = f.election.header.downloadVersion;
    EXPECT_EQ(f.Lines(), (QStringList{
                             QString::fromStdString("Machine: 1 Version: " + std::to_string(version) + " #Ballots 2 (" +
                                                    f.NameOf(one) + ")"),
                             QString::fromStdString("Machine: 2 Version: " + std::to_string(version) + " #Ballots 3 (" +
                                                    f.NameOf(two) + ")")}));
    EXPECT_EQ(f.dialog->StatusText(), "");
    EXPECT_TRUE(f.DeleteEnabled());
    EXPECT_TRUE(f.s.boxes.shown.empty());

    // Deleting every line leaves nothing to delete.
    f.dialog->List()->selectAll();
    f.Click(CLoadResultsDlg::IDC_DELETE);
    EXPECT_TRUE(f.Lines().isEmpty());
    EXPECT_FALSE(f.DeleteEnabled());
    EXPECT_FALSE(fs::exists(f.Loaded(one)));
}

TEST(LoadResults, LoadingTheSameTerminalAgainAsks) {
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        LoadFixture f;
        const CElectionHeader one = f.Terminal(1);
        WriteTerminalResults(f.s.media.path(), one, 2);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        const std::string first = ReadFileBytes(f.Loaded(one));
        WriteTerminalResults(f.s.media.path(), one, 4);
        const std::string question = "Results for " + f.NameOf(one) + " already loaded into " +
                                     f.Loaded(one).string() + ".\nOkay to over-write?";
        f.s.boxes.Answer(question, answer);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        EXPECT_TRUE(f.s.boxes.Saw(question));
        EXPECT_EQ(ReadFileBytes(f.Loaded(one)),
                  answer == IDOK ? ReadFileBytes(f.s.media / "election.brs") : first);
        EXPECT_EQ(f.Lines().size(), 1);
        EXPECT_TRUE(f.Lines()[0].contains(answer == IDOK ? "#Ballots 4" : "#Ballots 2"));
    }
}

TEST(LoadResults, RefusedMediaChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(LoadFixture&)> medium;
        std::string box;
    };
    const Case cases[] = {
        {"no results", [](LoadFixture&) {}, kNoResults},
        {"another election",
         [](LoadFixture& f) {
             CElectionHeader h = f.Terminal(1);
             h.ElectionID += 1;
             WriteTerminalResults(f.s.media.path(), h, 1);
         },
         "Invalid file header - election.brs"},
        {"another download",
         [](LoadFixture& f) {
             CElectionHeader h = f.Terminal(1);
             h.DownloadVersion += 1;
             WriteTerminalResults(f.s.media.path(), h, 1);
         },
         "Invalid file header - election.brs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture f;
        c.medium(f);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        EXPECT_EQ(f.s.boxes.shown, std::vector<std::string>{c.box});
        EXPECT_TRUE(f.Lines().isEmpty());
        EXPECT_EQ(f.dialog->StatusText(), "");
        std::vector<std::string> brs;
        for (const auto& entry : fs::directory_iterator(f.s.ElectionFolder()))
            if (entry.path().extension() == ".brs" || entry.path().string().find(".loading") != std::string::npos)
                brs.push_back(entry.path().filename().string());
        EXPECT_TRUE(brs.empty());
    }
}

TEST(LoadResults, AFailedLoadKeepsTheLoadedCopy) {
    struct Case {
        const char* name;
        std::function<void(LoadFixture&, const CElectionHeader&)> spoil;
        std::size_t boxes;  // the error alone, or the overwrite question first
    };
    const Case cases[] = {
        {"the medium's file ends inside its last ballot",
         [](LoadFixture& f, const CElectionHeader&) {
             const std::string whole = ReadFileBytes(f.s.media / "election.brs");
             testsupport::WriteFileBytes(f.s.media / "election.brs", whole.substr(0, whole.size() - 5));
         },
         1},
        {"the copy cannot be written",
         [](LoadFixture& f, const CElectionHeader& h) { fs::create_directory(f.Loaded(h).string() + ".loading"); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture f;
        const CElectionHeader one = f.Terminal(1);
        WriteTerminalResults(f.s.media.path(), one, 2);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        const std::string first = ReadFileBytes(f.Loaded(one));
        WriteTerminalResults(f.s.media.path(), one, 3);
        c.spoil(f, one);
        f.s.boxes.shown.clear();
        f.Click(CLoadResultsDlg::IDC_LOAD);
        EXPECT_EQ(f.s.boxes.shown.size(), c.boxes);
        EXPECT_EQ(ReadFileBytes(f.Loaded(one)), first);
        EXPECT_TRUE(f.Lines()[0].contains("#Ballots 2"));
    }
}

TEST(LoadResults, AnUnreadableFileIsListedAndCanBeDeleted) {
    LoadFixture f;
    testsupport::WriteFileBytes(fs::path(f.s.ElectionFolder()) / "VC9 CB9 DL9.brs", "not a results file");
    f.dialog->RefreshList();
    EXPECT_EQ(f.Lines(), QStringList{"Unreadable (VC9 CB9 DL9.brs)"});
    EXPECT_NE(f.dialog->StatusText(), "");
    EXPECT_TRUE(f.DeleteEnabled());
    f.dialog->List()->item(0)->setSelected(true);
    f.Click(CLoadResultsDlg::IDC_DELETE);
    EXPECT_TRUE(f.Lines().isEmpty());
    EXPECT_FALSE(fs::exists(fs::path(f.s.ElectionFolder()) / "VC9 CB9 DL9.brs"));
}
