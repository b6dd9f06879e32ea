/*
 * Checks how the document deals with the election medium: whether the drive is usable, whether its
 * files match those in the election folder, how they are copied, and what the download file says
 * about the election. Scripted probes and answers replace the drive and the official, and
 * temporary folders hold the files. The program variant decides which download version is
 * accepted. It is global, so tests that change it set it back to Terminal at the end.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "ScriptedOfficial.h"
#include "TestSupport.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/RemovableMedium.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Answers the medium's questions from a list: the last answer repeats.
class ScriptedProbe : public CMediumProbe {
public:
    // The list must not be empty, because ReadVolume takes its front element each time. The last
    // entry is kept, so a single NoVolume describes a drive that stays empty however often it is
    // read.
    ScriptedProbe(bool removable, std::deque<MediumVolume> volumes) : m_removable(removable), m_volumes(std::move(volumes)) {}
    bool IsRemovableDrive(const std::string&) override { return m_removable; }
    MediumVolume ReadVolume(const std::string&) override {
        MediumVolume next = m_volumes.front();
        if (m_volumes.size() > 1)
            m_volumes.pop_front();
        return next;
    }

private:
    bool m_removable;
    std::deque<MediumVolume> m_volumes;
};

// The messages below spell this path out, so a change here has to be made in each of them as well.
const std::string kRoot = "/media/election/";
const std::string kNotRemovable = "/media/election/ is not the root directory of a removable drive.";
const std::string kNoDisk = "There is no disk in the device.\nPlease insert a disk into drive /media/election/";
const std::string kNotDos = "Unrecognized disk in drive.\nPlease insert a DOS disk into drive /media/election/";
const std::string kReadError = "Error reading disk in drive\nPlease insert a DOS disk into drive /media/election/";

}  // namespace

// The question about a drive that is not removable comes first and is asked once; OK then moves on
// to reading the volume. Each failed read brings a question of its own and, after OK, another
// read. The last case thus needs four answers: one for the fixed drive and three for the failed
// reads before the good one. Cancel at either stage makes the drive unusable.
TEST(ElectionDocMedia, CheckMediaDriveAsksUntilTheMediumReadsOrTheOfficialGivesUp) {
    using V = MediumVolume;
    struct Case {
        const char* name;
        bool removable;
        std::deque<V> volumes;
        std::deque<int> answers;
        bool usable;
        std::vector<std::string> asked;
    } cases[] = {
        {"ready at once", true, {V::Readable}, {}, true, {}},
        {"fixed disk, OK uses it", false, {V::Readable}, {IDOK}, true, {kNotRemovable}},
        {"fixed disk, Cancel", false, {V::Readable}, {IDCANCEL}, false, {kNotRemovable}},
        {"empty drive until a disk goes in", true, {V::NoVolume, V::NoVolume, V::Readable}, {IDOK, IDOK}, true,
         {kNoDisk, kNoDisk}},
        {"empty drive, Cancel", true, {V::NoVolume}, {IDOK, IDCANCEL}, false, {kNoDisk, kNoDisk}},
        {"not a DOS disk, then a good one", true, {V::NotDosVolume, V::Readable}, {IDOK}, true, {kNotDos}},
        {"read error, Cancel", true, {V::ReadError}, {IDCANCEL}, false, {kReadError}},
        {"each failure names itself", false, {V::ReadError, V::NotDosVolume, V::NoVolume, V::Readable},
         {IDOK, IDOK, IDOK, IDOK}, true, {kNotRemovable, kReadError, kNotDos, kNoDisk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CElectionDoc doc;
        doc.SetMediaFolder(kRoot);
        doc.SetMediumProbe(std::make_shared<ScriptedProbe>(c.removable, c.volumes));
        ScriptedOfficial official{c.answers, {}};
        doc.SetPrompt(official.Prompt());
        EXPECT_EQ(doc.CheckMediaDrive(), c.usable);
        EXPECT_EQ(official.asked, c.asked);
        // An answer left over would mean that a question expected by the case was never asked.
        EXPECT_TRUE(official.answers.empty());
    }
}

TEST(ElectionDocMedia, MediumMatchesTheElectionFolderByTheSizesOfItsFiveFiles) {
    TempDir media, folder;
    CElectionDoc doc;
    doc.SetMediaFolder(media.folder());
    doc.SetElectionFolder(folder.folder() + "Castwell/");
    const char* names[] = {"election.brs", "election.adt", "election.dld", "label.txt", "election.vhs"};
    for (const char* name : names)
        WriteFileBytes(media / name, std::string("contents of ") + name);
    EXPECT_TRUE(doc.IsDldOnMedia());
    EXPECT_TRUE(doc.IsBrsOnMedia());
    EXPECT_FALSE(doc.MediaMatchesSecondary());  // the election folder is not there yet

    // The Castwell folder does not exist yet, so the copy has to create it.
    doc.CopyMediaToSecondary();
    for (const char* name : names)
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "Castwell" / name), std::string("contents of ") + name);
    EXPECT_TRUE(doc.MediaMatchesSecondary());

    // Equal sizes count as the same file; a size that differs does not.
    WriteFileBytes(folder / "Castwell/election.brs", std::string("CONTENTS OF election.brs"));
    // Both versions of election.brs are 24 bytes long and differ only in the case of letters, so
    // they still match. The content is not compared.
    EXPECT_TRUE(doc.MediaMatchesSecondary());
    // One byte against 24 on the medium: a single file of another size is enough to break the
    // match.
    WriteFileBytes(folder / "Castwell/election.adt", "x");
    EXPECT_FALSE(doc.MediaMatchesSecondary());
}

// The other four files are the same in both folders, so only the absent label can prevent the
// match. The copy takes the label fourth, after the brs, adt and dld files, and the vhs file last.
TEST(ElectionDocMedia, AMediumWithoutItsLabelNeverMatchesAndFailsTheCopyAfterThreeFiles) {
    TempDir media, folder;
    CElectionDoc doc;
    doc.SetMediaFolder(media.folder());
    doc.SetElectionFolder(folder.folder());
    for (const char* name : {"election.brs", "election.adt", "election.dld", "election.vhs"}) {
        WriteFileBytes(media / name, name);
        WriteFileBytes(folder / name, name);
    }
    EXPECT_FALSE(doc.MediaMatchesSecondary());
    // Removed so that its absence after the copy shows that the copy never reached it.
    fs::remove(folder / "election.vhs");
    try {
        doc.CopyMediaToSecondary();
        FAIL() << "the copy went through";
    } catch (const CAPPException& e) {
        EXPECT_EQ(e.GetMessage(), "Copy Backup Files Failed");
    }
    EXPECT_TRUE(fs::exists(folder / "election.dld"));
    EXPECT_FALSE(fs::exists(folder / "label.txt"));
    EXPECT_FALSE(fs::exists(folder / "election.vhs"));  // copying stopped at the label
}

// With the setting at 0 the temporary folder is not accepted as a removable drive, so the official
// is asked once and the scripted Cancel refuses it. With 1 the same folder is accepted and no
// question is asked.
TEST(ElectionDocMedia, TheSettingLetsAPlainFolderServeAsTheMedium) {
    testsupport::ScopedRegistryRoot registry;
    TempDir media;
    for (DWORD setting : {0u, 1u}) {
        SCOPED_TRACE(setting);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, "MediaIsPlainFolder", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&setting), 4),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        CElectionDoc doc;
        doc.SetMediaFolder(media.folder());
        ScriptedOfficial official{{IDCANCEL}, {}};
        doc.SetPrompt(official.Prompt());
        EXPECT_EQ(doc.CheckMediaDrive(), setting != 0);
        EXPECT_EQ(official.asked.size(), setting != 0 ? 0u : 1u);
    }
}

TEST(ElectionDocMedia, TheElectionsIdentityComesFromTheMediumsDownloadFile) {
    TempDir media;
    CElectionDoc doc;
    doc.SetMediaFolder(media.folder());
    CElectionHeader header;
    header.recordCount = 9;
    header.spare = 5;
    EXPECT_FALSE(doc.ReadElectionHeader(header));  // no download on the medium
    // Without a download the header must come back untouched. The expected value is a fresh header
    // with the same two marks, so comparing the whole object would show a change in the other
    // fields it compares.
    EXPECT_EQ(header, [] {
        CElectionHeader expected;
        expected.recordCount = 9;
        expected.spare = 5;
        return expected;
    }());

    const electiongen::Election election =
        electiongen::LoadDescription(testsupport::SourcePath("tools/elections/general.json").string());
    electiongen::WriteDownloadFile((media / "election.dld").string(), election, 3);
    ASSERT_TRUE(doc.ReadElectionHeader(header));
    EXPECT_EQ(header.systemCode, "ZTK");
    EXPECT_EQ(header.ElectionID, election.header.electionId);
    EXPECT_EQ(header.Description, election.header.description);
    EXPECT_EQ(header.VoteCenterKey, election.header.voteCenterKey);
    EXPECT_EQ(header.VoteCenterLabel, election.header.voteCenterLabel);
    EXPECT_EQ(header.CounterBatchKey, election.header.counterBatchKey);
    EXPECT_EQ(header.CounterBatchId, election.header.counterBatchId);
    EXPECT_EQ(header.DownloadVersion, election.header.downloadVersion);
    EXPECT_EQ(header.pollStatus, 3);
    EXPECT_EQ(header.recordCount, 9);  // what the download does not carry stays
    EXPECT_EQ(header.spare, 5);
}

// Among the versions tried, the terminal refuses 2, 4 and 5 and the check-in program refuses 3.
// Version 5 passes the check-in program's version test, so with only two words in the file the
// failure comes later, when the header fields are read.
TEST(ElectionDocMedia, AForeignOrOtherVersionDownloadIsRefused) {
    struct Case {
        ProgramVariant program;
        std::uint32_t magic, version;
        const char* text;
    } cases[] = {
        {ProgramVariant::Terminal, 0x012CC098, 2, "Wrong DLD version"},
        {ProgramVariant::Terminal, 0x012CC098, 4, "Wrong DLD version"},
        {ProgramVariant::Terminal, 0x012CC098, 5, "Wrong DLD version"},
        {ProgramVariant::Terminal, 0x12345678, 3, "Unrecognized DLD"},
        {ProgramVariant::CheckIn, 0x012CC098, 3, "Wrong DLD version"},
        // A check-in download cut off after its version word: the header's reads come up short.
        {ProgramVariant::CheckIn, 0x012CC098, 5, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SetProgramVariant(c.program);
        TempDir media;
        std::string bytes;
        // Writes each word with its lowest byte first: 0x012CC098 becomes the bytes 98 C0 2C 01.
        for (std::uint32_t word : {c.magic, c.version})
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>((word >> (8 * i)) & 0xFF);
        WriteFileBytes(media / "election.dld", electiongen::GzipCompress(bytes));
        CElectionDoc doc;
        doc.SetMediaFolder(media.folder());
        CElectionHeader header;
        try {
            doc.ReadElectionHeader(header);
            ADD_FAILURE() << "read";
        } catch (const CException& e) {
            // This message contains the temporary folder's path, which is not known when the table
            // is written. The table's "cut short" is therefore only a marker for the text put
            // together here.
            const std::string cut = "The election download file " + media.folder() + "election.dld is cut short";
            EXPECT_EQ(e.GetMessage(), std::string(c.text) == "cut short" ? cut : c.text);
        }
    }
    SetProgramVariant(ProgramVariant::Terminal);
}

TEST(ElectionDocMedia, TheCheckInStationReadsItsOwnDownloadVersion) {
    SetProgramVariant(ProgramVariant::CheckIn);
    TempDir media;
    const electiongen::Election election =
        electiongen::LoadDescription(testsupport::SourcePath("tools/elections/general.json").string());
    electiongen::WriteDownloadFile((media / "election.dld").string(), election, 5);
    CElectionDoc doc;
    doc.SetMediaFolder(media.folder());
    CElectionHeader header;
    // These checks are EXPECT, so a failed one still lets the test reach the line that restores
    // the variant. A fatal assertion would return early and leave later tests running as the
    // check-in program.
    EXPECT_TRUE(doc.ReadElectionHeader(header));
    EXPECT_EQ(header.ElectionID, election.header.electionId);
    EXPECT_EQ(header.CounterBatchKey, election.header.counterBatchKey);
    SetProgramVariant(ProgramVariant::Terminal);
}
