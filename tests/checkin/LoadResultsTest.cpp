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

// The whole box shown when the medium holds the election but no results file; LoadFixture writes
// none, so the first refused-media case leaves the medium as it is.
const std::string kNoResults = "Disk not inserted or no results on disk";

// Where each record of a record file starts, from its length fields.
std::vector<std::size_t> RecordOffsets(const std::string& bytes) {
    // A record is four length bytes followed by that many bytes, so lengths of 10 and 6 give
    // offsets 0 and 14. In a results file index 0 is the header record, which makes index n the
    // start of ballot n; the tests below rely on this.
    std::vector<std::size_t> offsets;
    // Fewer than four bytes at the end cannot hold a length and get no offset, while a record
    // whose body is cut short still does.
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        offsets.push_back(at);
        std::uint32_t length = 0;
        // The length is stored lowest byte first, so it is built from the last byte down: 2C 01 00
        // 00 gives 1, then 1 << 8 | 0x2C = 300. Without the cast to an unsigned byte, a char of
        // 0x80 or more could be sign-extended and set the upper bits.
        for (int i = 3; i >= 0; --i)
            length = length << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        at += 4 + length;
    }
    return offsets;
}

// Changes the medium's results file and puts it back.
void SpoilMediaResults(const Station& s, const std::function<void(std::string&)>& spoil) {
    std::string bytes = ReadFileBytes(s.media / "election.brs");
    spoil(bytes);
    testsupport::WriteFileBytes(s.media / "election.brs", bytes);
}

// A started station with the load dialog open on its document. Members are destroyed in reverse
// order, so the dialog goes before the station that owns its document, and both go before the
// Station they were started from; keep the declarations in this order.
struct LoadFixture {
    Station s;
    electiongen::Election election = Sample("minimal");
    std::unique_ptr<CCheckInDlg> station;
    std::unique_ptr<CLoadResultsDlg> dialog;

    LoadFixture() {
        // The election is on the medium before the station starts, and the dialog comes last
        // because it needs the running station's document.
        s.PutOnMedia(election);
        station = s.Start();
        EXPECT_TRUE(station);
        dialog = std::make_unique<CLoadResultsDlg>(station->GetDocument());
    }
    // Goes through the real button, so a disabled one ignores the click, as it would for a user.
    void Click(int id) { static_cast<QPushButton*>(GetDlgItem(dialog.get(), id))->click(); }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < dialog->List()->count(); ++i)
            lines << dialog->List()->item(i)->text();
        return lines;
    }
    // Terminals made here differ only in their counter batch: Terminal(2) has key 64002 and id 2.
    // Vote center and download version stay the same, so the key alone must keep their loaded
    // names apart.
    CElectionHeader Terminal(int counterBatch) {
        CElectionHeader h = TerminalHeader(election);
        h.CounterBatchKey = 64000 + counterBatch;
        h.CounterBatchId = counterBatch;
        return h;
    }
    // Asks the dialog for the name, so the tests do not depend on how it is put together.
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
    // Replaces the first terminal's file on the same medium, as if the next terminal's disk had
    // been inserted.
    WriteTerminalResults(f.s.media.path(), two, 3);
    f.Click(CLoadResultsDlg::IDC_LOAD);
    const int version = f.election.header.downloadVersion;
    // The list is compared whole, so the order of the lines counts as well as their text.
    EXPECT_EQ(f.Lines(), (QStringList{
                             QString::fromStdString("Machine: 1 Version: " + std::to_string(version) + " #Ballots 2 (" +
                                                    f.NameOf(one) + ")"),
                             QString::fromStdString("Machine: 2 Version: " + std::to_string(version) + " #Ballots 3 (" +
                                                    f.NameOf(two) + ")")}));
    EXPECT_EQ(f.dialog->StatusText(), "");
    EXPECT_TRUE(f.DeleteEnabled());
    // Different names mean no overwrite question for the second terminal.
    EXPECT_TRUE(f.s.boxes.shown.empty());

    // Deleting every line leaves nothing to delete.
    f.dialog->List()->selectAll();
    f.Click(CLoadResultsDlg::IDC_DELETE);
    EXPECT_TRUE(f.Lines().isEmpty());
    EXPECT_FALSE(f.DeleteEnabled());
    // Deleting a line also removes the file behind it from the election folder.
    EXPECT_FALSE(fs::exists(f.Loaded(one)));
}

TEST(LoadResults, LoadingTheSameTerminalAgainAsks) {
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        LoadFixture f;
        const CElectionHeader one = f.Terminal(1);
        WriteTerminalResults(f.s.media.path(), one, 2);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        // The copy is read now because it is what a Cancel must leave, byte for byte, after the
        // medium has moved on to four ballots.
        const std::string first = ReadFileBytes(f.Loaded(one));
        WriteTerminalResults(f.s.media.path(), one, 4);
        const std::string question = "Results for " + f.NameOf(one) + " already loaded into " +
                                     f.Loaded(one).string() + ".\nOkay to over-write?";
        // The answer has to be in place before the click, since the box comes up while the load is
        // running.
        f.s.boxes.Answer(question, answer);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        EXPECT_TRUE(f.s.boxes.Saw(question));
        EXPECT_EQ(ReadFileBytes(f.Loaded(one)),
                  answer == IDOK ? ReadFileBytes(f.s.media / "election.brs") : first);
        // Either way there is one file under this name, so one line; only its ballot count tells
        // which load won.
        EXPECT_EQ(f.Lines().size(), 1);
        EXPECT_TRUE(f.Lines()[0].contains(answer == IDOK ? "#Ballots 4" : "#Ballots 2"));
    }
}

TEST(LoadResults, RefusedMediaChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(LoadFixture&)> medium;
        std::string error;  // the box begins with it
        std::string what;   // for a damaged file: what is wrong with which record
    };
    const std::string readError = "Error reading record from the main file - election.brs";
    const Case cases[] = {
        {"no results", [](LoadFixture&) {}, kNoResults, ""},
        {"another election",
         [](LoadFixture& f) {
             // Still a well-formed file; only its header disagrees with the station's election, so
             // the error names the header and no record.
             CElectionHeader h = f.Terminal(1);
             h.ElectionID += 1;
             WriteTerminalResults(f.s.media.path(), h, 1);
         },
         "Invalid file header - election.brs", ""},
        {"another download",
         [](LoadFixture& f) {
             CElectionHeader h = f.Terminal(1);
             h.DownloadVersion += 1;
             WriteTerminalResults(f.s.media.path(), h, 1);
         },
         "Invalid file header - election.brs", ""},
        // Every ballot is read before anything is copied.
        {"a middle ballot fails its checksum",
         [](LoadFixture& f) {
             WriteTerminalResults(f.s.media.path(), f.Terminal(1), 4);
             // Offset 12 skips the four length bytes and eight more, landing inside ballot 2. One
             // bit flips and the length stays intact, so the following records still line up and
             // only the checksum can reveal the damage.
             SpoilMediaResults(f.s, [](std::string& bytes) { bytes[RecordOffsets(bytes).at(2) + 12] ^= 0x40; });
         },
         readError, "record 2 (ballot 2 of 4) fails its checksum"},
        {"the last ballot is cut short",
         [](LoadFixture& f) {
             WriteTerminalResults(f.s.media.path(), f.Terminal(1), 4);
             // The last record's length now promises five bytes more than the file has.
             SpoilMediaResults(f.s, [](std::string& bytes) { bytes.resize(bytes.size() - 5); });
         },
         readError, "record 4 (ballot 4 of 4) is cut short or damaged"},
        {"the header counts a ballot the file does not hold",
         [](LoadFixture& f) {
             WriteTerminalResults(f.s.media.path(), f.Terminal(1), 4);
             // Cutting exactly where ballot 4 starts leaves the header and three whole ballots, so
             // the fourth is reported missing rather than cut short.
             SpoilMediaResults(f.s, [](std::string& bytes) { bytes.resize(RecordOffsets(bytes).at(4)); });
         },
         "Error validating main file - election.brs", "record 4 (ballot 4 of 4) is missing"},
        {"a record that is not a ballot",
         [](LoadFixture& f) {
             WriteTerminalResults(f.s.media.path(), f.Terminal(1), 1);
             // Appending through the file class gives the record a valid frame and raises the
             // count to 2, so the load gets as far as decoding the three bytes and fails there.
             CBallotResultsFile file(f.Terminal(1), f.s.media.folder(), "");
             file.Open(CRedundantRecordFile::modeOpenExisting);
             file.AppendRecord(CByteArray{1, 2, 3});
         },
         readError, "record 2 (ballot 2 of 2) is not a ballot: Reached end of data"},
        {"the file is emptied", [](LoadFixture& f) { testsupport::WriteFileBytes(f.s.media / "election.brs", ""); },
         "Error reading header from the main file - election.brs", "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture f;
        c.medium(f);
        f.Click(CLoadResultsDlg::IDC_LOAD);
        // A damaged file adds a second line with the path and the record at fault. The folder is
        // joined straight to the file name, so it has to end in a separator.
        const std::string box = c.what.empty() ? c.error
                                               : c.error + "\n" + f.s.media.folder() + "election.brs: " + c.what +
                                                     ". No results were loaded.";
        EXPECT_EQ(f.s.boxes.shown, std::vector<std::string>{box});
        EXPECT_TRUE(f.Lines().isEmpty());
        EXPECT_EQ(f.dialog->StatusText(), "");
        std::vector<std::string> copied;
        // Looks for .brs anywhere in the path, so a partial copy with a further suffix, such as
        // .brs.loading, is caught too.
        for (const auto& entry : fs::directory_iterator(f.s.ElectionFolder()))
            if (entry.path().string().find(".brs") != std::string::npos)
                copied.push_back(entry.path().filename().string());
        EXPECT_EQ(copied, std::vector<std::string>{});
    }
}
TEST(LoadResults, AFailedLoadKeepsTheLoadedCopy) {
    struct Case {
        const char* name;
        std::function<void(LoadFixture&, const CElectionHeader&)> spoil;
        std::size_t boxes;  // the error alone, or the overwrite question first
    };
    // The first case fails while the medium is being read, before the question, hence one box. In
    // the second a directory occupies the name with .loading added, so writing the copy fails only
    // after the question, hence two.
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
        // Only boxes from the second load are to be counted.
        f.s.boxes.shown.clear();
        f.Click(CLoadResultsDlg::IDC_LOAD);
        EXPECT_EQ(f.s.boxes.shown.size(), c.boxes);
        EXPECT_EQ(ReadFileBytes(f.Loaded(one)), first);
        EXPECT_TRUE(f.Lines()[0].contains("#Ballots 2"));
    }
}

// A file in the election folder that is not whole (a damaged disk, a copy
// from elsewhere) is listed as unreadable, never with a count of ballots.
TEST(LoadResults, AnUnreadableFileIsListedAndCanBeDeleted) {
    const std::pair<const char*, std::function<std::string(LoadFixture&)>> files[] = {
        {"not a results file", [](LoadFixture&) { return std::string("not a results file"); }},
        {"a middle ballot fails its checksum",
         [](LoadFixture& f) {
             WriteTerminalResults(f.s.media.path(), f.Terminal(9), 4);
             std::string bytes = ReadFileBytes(f.s.media / "election.brs");
             // Only the returned bytes are damaged; the file on the medium stays whole.
             bytes[RecordOffsets(bytes).at(2) + 12] ^= 0x40;
             return bytes;
         }},
    };
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name);
        LoadFixture f;
        testsupport::WriteFileBytes(fs::path(f.s.ElectionFolder()) / "VC9 CB9 DL9.brs", contents(f));
        // The file was put in the folder behind the dialog's back, so the list has to be read
        // again.
        f.dialog->RefreshList();
        EXPECT_EQ(f.Lines(), QStringList{"Unreadable (VC9 CB9 DL9.brs)"});
        EXPECT_NE(f.dialog->StatusText(), "");
        EXPECT_TRUE(f.DeleteEnabled());
        f.dialog->List()->item(0)->setSelected(true);
        f.Click(CLoadResultsDlg::IDC_DELETE);
        EXPECT_TRUE(f.Lines().isEmpty());
        EXPECT_FALSE(fs::exists(fs::path(f.s.ElectionFolder()) / "VC9 CB9 DL9.brs"));
    }
}

// A terminal killed in the middle of recording a ballot leaves the start of
// that record behind its counted ballots on the medium; the ballot was never
// acknowledged, and the counted ones load.
TEST(LoadResults, BytesBehindTheCountedBallotsAreNotABallot) {
    LoadFixture f;
    const CElectionHeader one = f.Terminal(1);
    WriteTerminalResults(f.s.media.path(), one, 4);
    const std::string four = ReadFileBytes(f.s.media / "election.brs");
    WriteTerminalResults(f.s.media.path(), one, 3);
    // Appends the first nine bytes of a fourth ballot's record: its four length bytes and five of
    // its contents. The header still counts three, so the load must stop there instead of
    // reporting a record cut short.
    SpoilMediaResults(f.s, [&four](std::string& bytes) { bytes += four.substr(RecordOffsets(four).at(4), 9); });
    f.Click(CLoadResultsDlg::IDC_LOAD);
    EXPECT_TRUE(f.s.boxes.shown.empty());
    ASSERT_EQ(f.Lines().size(), 1);
    EXPECT_TRUE(f.Lines()[0].contains("#Ballots 3"));
}
