// The station's own copy of the election: which copy it opens, when it asks,
// what an overwrite replaces and what a rebuild keeps.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <zlib.h>

#include <filesystem>

#include "StationFixture.h"
#include "election/ElectionInfo.h"
#include "election/SetAsideVoterHistory.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;
using station::Sample;
using station::Station;

namespace {

const std::string kOverwrite = "Removable media does not match secondary.  Overwrite?";
const std::string kMarker = "VC1 CB2 DL1.brs";

int Open(Station& s, CElectionDoc& doc) {
    doc.SetPrompt([&s](const std::string& text, int mode) {
        EXPECT_EQ(mode, 1);
        return s.boxes.Show(text, IDOK);
    });
    return doc.OpenCheckInElection();
}

electiongen::Election OtherElection() {
    electiongen::Election e = Sample("minimal");
    e.header.electionId += 100;
    e.header.description += " (recount)";
    return e;
}

// Runs statements on the election folder's database.
void ExecuteOnFolderDatabase(Station& s, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((s.ElectionFolder() + "election.mdb").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The station opened once on the election, its database then given two
// voters' history rows.
void OpenWithHistory(Station& s, const electiongen::Election& e) {
    s.EmptyMedia();
    s.PutOnMedia(e);
    CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
    ASSERT_EQ(Open(s, doc), 1);
    doc.CloseElection();
    ExecuteOnFolderDatabase(s, "INSERT INTO [Voter History] (VoterID, ElectionID) VALUES ('V-1', 0), ('V-2', 0)");
}

std::string BytesOf(const fs::path& file) {
    return fs::exists(file) ? testsupport::ReadFileBytes(file) : "(missing)";
}

// The database removed as a rebuild removes it, its voter history set aside first.
void SetDatabaseAside(Station& s) {
    const std::string database = s.ElectionFolder() + "election.mdb";
    fs::copy_file(database, CSetAsideVoterHistory(s.ElectionFolder()).PathFor(Sample("minimal").header.electionId));
    fs::remove(database);
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CException& e) {
        return e.GetMessage();
    }
    return "no error";
}

}  // namespace

TEST(StationElection, IsSameElectionComparesTheDownloadsIdentityOnly) {
    CElectionHeader base;
    base.systemCode = "ZTK";
    base.ElectionID = 7;
    base.Description = "General";
    base.VoteCenterKey = 3;
    base.VoteCenterLabel = "Hall";
    base.DownloadVersion = 2;
    struct Case {
        const char* change;
        std::function<void(CElectionHeader&)> apply;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](CElectionHeader&) {}, true},
        {"counter batch", [](CElectionHeader& h) { h.CounterBatchKey = 9, h.CounterBatchId = 4; }, true},
        {"poll status, count, spare", [](CElectionHeader& h) { h.pollStatus = 5, h.recordCount = 8, h.spare = 1; }, true},
        {"magic", [](CElectionHeader& h) { h.magic ^= 1; }, false},
        {"version", [](CElectionHeader& h) { h.version = 2; }, false},
        {"system code", [](CElectionHeader& h) { h.systemCode = "ZTL"; }, false},
        {"election id", [](CElectionHeader& h) { h.ElectionID = 8; }, false},
        {"description case", [](CElectionHeader& h) { h.Description = "general"; }, false},
        {"vote centre key", [](CElectionHeader& h) { h.VoteCenterKey = 4; }, false},
        {"vote centre label", [](CElectionHeader& h) { h.VoteCenterLabel = "Hall "; }, false},
        {"download version", [](CElectionHeader& h) { h.DownloadVersion = 3; }, false},
    };
    for (const Case& c : cases) {
        CElectionHeader other = base;
        c.apply(other);
        EXPECT_EQ(base.IsSameElection(other), c.same) << c.change;
        EXPECT_EQ(other.IsSameElection(base), c.same) << c.change;
    }
}

// Opening over (local database M, medium download D, same or other election,
// the worker's answer).
TEST(StationElection, OpeningTable) {
    struct Case {
        const char* name;
        bool local;              // M: a database in the election folder from election A
        const char* media;       // D: none, "same" (A, another terminal), "other", "version" (A, next download)
        int answer;              // to the overwrite question
        bool asked;
        int expectedElection;    // the open election's id (0: not open)
        bool markerKept;
    };
    const int a = Sample("minimal").header.electionId;
    const int b = OtherElection().header.electionId;
    const Case cases[] = {
        {"nothing local, medium", false, "same", IDOK, false, a, false},
        {"local, no medium", true, "none", IDOK, false, a, true},
        {"local, another terminal's medium", true, "same", IDOK, false, a, true},
        {"local, other election, OK", true, "other", IDOK, true, b, false},
        {"local, other election, Cancel", true, "other", IDCANCEL, true, a, true},
        {"local, next download version, Cancel", true, "version", IDCANCEL, true, a, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s;
        if (c.local) {
            s.PutOnMedia(Sample("minimal"));
            CElectionDoc first(s.system.folder(), s.media.folder(), s.ElectionFolder());
            ASSERT_EQ(Open(s, first), 1);
            first.CloseElection();
            testsupport::WriteFileBytes(fs::path(s.ElectionFolder()) / kMarker, "results");
            fs::remove(fs::path(s.ElectionFolder()) / "election.dld");
        }
        s.EmptyMedia();
        electiongen::Election onMedia = Sample("minimal");
        if (std::string(c.media) == "same") {
            onMedia.header.counterBatchKey += 1;
            onMedia.header.counterBatchId += 1;
        } else if (std::string(c.media) == "other") {
            onMedia = OtherElection();
        } else if (std::string(c.media) == "version") {
            onMedia.header.downloadVersion += 1;
        }
        if (std::string(c.media) != "none")
            s.PutOnMedia(onMedia);
        s.boxes.Answer(kOverwrite, c.answer);

        CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
        ASSERT_EQ(Open(s, doc), 1);
        EXPECT_EQ(s.boxes.Saw(kOverwrite), c.asked);
        EXPECT_EQ(doc.GetElectionInfo()->GetElectionId(), c.expectedElection);
        EXPECT_EQ(doc.GetElectionHeader().CounterBatchKey, -1);
        EXPECT_EQ(fs::exists(fs::path(s.ElectionFolder()) / kMarker), c.markerKept);
        // The download the upload reads is there whenever a medium was.
        EXPECT_EQ(fs::exists(fs::path(s.ElectionFolder()) / "election.dld"), std::string(c.media) != "none");
        doc.CloseElection();
        const auto audit = s.AuditTexts();
        ASSERT_GE(audit.size(), 3u);
        EXPECT_EQ(audit.front(), "**** START OF AUDIT FILE ****");
        EXPECT_EQ(audit[audit.size() - 2], "Election opened");
        EXPECT_EQ(audit.back(), "Election closed");
        // A replaced folder starts a new audit log, which says where the
        // replaced one was kept.
        const bool replaced = !c.markerKept && c.local;
        EXPECT_EQ(audit.size(), replaced ? 4u : !c.local ? 3u : 5u);
    }
}

TEST(StationElection, AnEmptyFolderAsksForTheMediumUntilCancelled) {
    Station s;
    const std::string prompt = "Please insert election media in drive " + s.media.folder();
    s.boxes.Answer(prompt, IDOK);
    s.boxes.Answer(prompt, IDCANCEL);
    CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
    EXPECT_EQ(Open(s, doc), 0);
    EXPECT_EQ(std::count(s.boxes.shown.begin(), s.boxes.shown.end(), prompt), 2);
    EXPECT_FALSE(doc.IsElectionOpen());
    EXPECT_TRUE(fs::is_directory(s.ElectionFolder()));
}

// The station's first start takes the election from the medium: a download
// there that is empty, cut short or damaged is refused with words that say so
// and name the medium's file, in the box that ends the start or, where the
// header reads and the fault lies behind it, in Build Election's box.
TEST(StationElection, ADamagedDownloadIsNamedWhenTheStationStarts) {
    const std::string payload = electiongen::EncodeDownload(Sample("general"), 5);
    const std::string whole = electiongen::GzipCompress(payload);
    auto flipped = [&whole](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* words;
        bool atBuild;
    };
    const Case cases[] = {
        {"empty", "", "is empty", false},
        {"cut inside the header", whole.substr(0, 30), "is cut short", false},
        {"cut inside the compressed tables", whole.substr(0, whole.size() * 3 / 4), "is cut short", true},
        {"cut inside the trailer", whole.substr(0, whole.size() - 2), "is cut short", true},
        {"tables cut before compressing", electiongen::GzipCompress(payload.substr(0, payload.size() / 2)),
         "is cut short", true},
        {"check value flipped", flipped(whole.size() - 8), "is damaged", true},
        {"compressed byte flipped", flipped(whole.size() * 3 / 4), "is damaged", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s;
        testsupport::WriteFileBytes(s.media / "election.dld", c.bytes);
        EXPECT_FALSE(s.Start());
        std::vector<std::string> expected = {"The election download file " + s.media.folder() + "election.dld " +
                                             c.words};
        if (c.atBuild)
            expected.insert(expected.end(), {"Build Election Failed.", "Build Database Failed"});
        EXPECT_EQ(s.boxes.shown, expected);
        EXPECT_FALSE(fs::exists(fs::path(s.ElectionFolder()) / "election.mdb"));
    }
}

TEST(StationElection, RefusesDownloadsNotMadeForTheStation) {
    Station s;
    s.PutOnMedia(Sample("minimal"), 3);
    CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
    EXPECT_EQ(ErrorOf([&] { Open(s, doc); }), "Wrong DLD version");

    Station t;
    gzFile file = gzopen((t.media / "election.dld").c_str(), "wb");
    const std::uint32_t words[2] = {0x12345678, 5};
    gzwrite(file, words, sizeof words);
    gzclose(file);
    CElectionDoc other(t.system.folder(), t.media.folder(), t.ElectionFolder());
    EXPECT_EQ(ErrorOf([&] { Open(t, other); }), "Unrecognized DLD");
}

// A rebuild for the same election (the database is of another program
// version) keeps the voter history, also when the rebuild fails halfway (the
// medium's download lacks a race's text) and the next opening builds from a
// good medium.
TEST(StationElection, ARebuildForTheSameElectionKeepsTheVoterHistory) {
    const std::string rebuild = "Database Version Does Not Match App.  Rebuild?";
    for (const bool firstBuildFails : {false, true}) {
        SCOPED_TRACE(firstBuildFails ? "the first rebuild fails" : "the rebuild succeeds");
        Station s;
        OpenWithHistory(s, Sample("minimal"));
        ExecuteOnFolderDatabase(s, "UPDATE [Version] SET Major = Major + 1");

        s.boxes.Answer(rebuild, IDOK);
        if (firstBuildFails) {
            electiongen::Election refused = Sample("minimal");
            refused.contests.at(1).texts.pop_back();
            s.PutOnMedia(refused);
            CElectionDoc failing(s.system.folder(), s.media.folder(), s.ElectionFolder());
            EXPECT_EQ(ErrorOf([&] { Open(s, failing); }), "Build Database Failed");
            EXPECT_TRUE(s.boxes.Saw(rebuild));
            s.PutOnMedia(Sample("minimal"));
        }
        CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
        ASSERT_EQ(Open(s, doc), 1);
        EXPECT_TRUE(s.boxes.Saw(rebuild));
        doc.CloseElection();
        EXPECT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));
    }
}

// The copy of the voter history set aside beside the election folder, as a
// replacement or rebuild cut short by a crash leaves it: the next opening of
// its election carries it into the database it opens or builds, once, and
// removes it.
TEST(StationElection, AnOpeningCarriesTheSetAsideHistoryOfItsElection) {
    enum class CutShort { afterEmptying, afterBuilding, afterCarrying };
    const std::pair<const char*, CutShort> cases[] = {
        {"after the folder was emptied", CutShort::afterEmptying},
        {"after the new database was built", CutShort::afterBuilding},
        {"after the history was carried", CutShort::afterCarrying},
    };
    for (const auto& [name, cutShort] : cases) {
        SCOPED_TRACE(name);
        Station s;
        OpenWithHistory(s, Sample("minimal"));
        const std::string copy = CSetAsideVoterHistory(s.ElectionFolder()).PathFor(Sample("minimal").header.electionId);
        fs::copy_file(s.ElectionFolder() + "election.mdb", copy);
        if (cutShort == CutShort::afterEmptying)
            fs::remove_all(s.ElectionFolder());
        else if (cutShort == CutShort::afterBuilding)
            ExecuteOnFolderDatabase(s, "DELETE FROM [Voter History]");

        CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
        ASSERT_EQ(Open(s, doc), 1);
        doc.CloseElection();
        EXPECT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));
        EXPECT_FALSE(fs::exists(copy));
    }
}

// Another election opened over a set-aside history starts with an empty one
// and leaves the copy alone; the copy's own election takes it up when it is
// opened again.
TEST(StationElection, AnotherElectionLeavesTheSetAsideHistoryToItsElection) {
    Station s;
    OpenWithHistory(s, Sample("minimal"));
    const std::string copy = CSetAsideVoterHistory(s.ElectionFolder()).PathFor(Sample("minimal").header.electionId);
    fs::copy_file(s.ElectionFolder() + "election.mdb", copy);
    fs::remove_all(s.ElectionFolder());

    s.EmptyMedia();
    s.PutOnMedia(OtherElection());
    {
        CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
        ASSERT_EQ(Open(s, doc), 1);
    }
    EXPECT_EQ(s.HistoryIds(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(copy));

    s.EmptyMedia();
    s.PutOnMedia(Sample("minimal"));
    s.boxes.Answer(kOverwrite, IDOK);
    {
        CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
        ASSERT_EQ(Open(s, doc), 1);
    }
    EXPECT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));
    EXPECT_FALSE(fs::exists(copy));
}

// OK to "Overwrite?" keeps the replaced folder aside under a dated name, with
// its audit log and the terminals' results loaded into it, which the station
// keeps in no other copy; the new election's audit log says where.
TEST(StationElection, OverwriteKeepsTheReplacedFolderAside) {
    Station s;
    OpenWithHistory(s, Sample("minimal"));
    testsupport::WriteFileBytes(fs::path(s.ElectionFolder()) / kMarker, "results");
    const std::vector<std::string> firstAudit = Station::AuditTextsIn(s.ElectionFolder());
    ASSERT_EQ(firstAudit.size(), 3u);

    s.EmptyMedia();
    s.PutOnMedia(OtherElection());
    s.boxes.Answer(kOverwrite, IDOK);
    CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
    ASSERT_EQ(Open(s, doc), 1);
    doc.CloseElection();

    const std::vector<fs::path> kept = s.KeptFolders();
    ASSERT_EQ(kept.size(), 1u);
    const std::string name = kept[0].filename().string();
    EXPECT_EQ(name.rfind("Rollwright.replaced-", 0), 0u) << name;
    EXPECT_EQ(testsupport::ReadFileBytes(kept[0] / kMarker), "results");
    EXPECT_EQ(Station::AuditTextsIn(kept[0]), firstAudit);
    EXPECT_FALSE(fs::exists(fs::path(s.ElectionFolder()) / kMarker));
    EXPECT_EQ(s.AuditTexts(), (std::vector<std::string>{"**** START OF AUDIT FILE ****",
                                                         "Secondary kept as " + name +
                                                             " and overwritten from the removable media",
                                                         "Election opened", "Election closed"}));
}

// A folder left without its database (a build or rebuild that failed or was
// cut short) keeps its audit log and loaded results where it holds the
// medium's election, and the database is built in it again; where it holds
// another election or cannot be told, it is kept aside under a dated name.
// Only a folder that holds nothing but what the medium and a build make again
// is emptied. The voter history comes back in every case.
TEST(StationElection, AFolderLeftWithoutItsDatabaseKeepsWhatCannotBeMadeAgain) {
    const std::string rebuild = "Database Version Does Not Match App.  Rebuild?";
    electiongen::Election refused = Sample("minimal");
    refused.contests.at(1).texts.pop_back();
    electiongen::Election otherRefused = OtherElection();
    otherRefused.contests.at(1).texts.pop_back();
    enum class Outcome { keptInPlace, keptAside, emptied };
    struct Case {
        const char* name;
        std::function<void(Station&)> leave;
        Outcome outcome;
        std::size_t keptFolders;
    };
    const Case cases[] = {
        {"a rebuild for a new program version that failed",
         [&](Station& s) {
             ExecuteOnFolderDatabase(s, "UPDATE [Version] SET Major = Major + 1");
             s.PutOnMedia(refused);
             s.boxes.Answer(rebuild, IDOK);
             CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
             EXPECT_EQ(ErrorOf([&] { Open(s, doc); }), "Build Database Failed");
         },
         Outcome::keptInPlace, 0},
        {"a replacement whose build failed, then the first medium back",
         [&](Station& s) {
             s.EmptyMedia();
             s.PutOnMedia(otherRefused);
             s.boxes.Answer(kOverwrite, IDOK);
             CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
             EXPECT_EQ(ErrorOf([&] { Open(s, doc); }), "Build Database Failed");
         },
         Outcome::keptAside, 2},
        {"an audit log that cannot be read",
         [&](Station& s) {
             SetDatabaseAside(s);
             testsupport::WriteFileBytes(fs::path(s.ElectionFolder()) / "election.adt", std::string(40, 'x'));
         },
         Outcome::keptAside, 1},
        {"nothing but the download and a build's working file",
         [&](Station& s) {
             SetDatabaseAside(s);
             for (const auto& entry : fs::directory_iterator(s.ElectionFolder()))
                 if (entry.path().filename() != "election.dld")
                     fs::remove(entry.path());
             testsupport::WriteFileBytes(fs::path(s.ElectionFolder()) / "election.mdb.Xa12bc", "partly built");
         },
         Outcome::emptied, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s;
        OpenWithHistory(s, Sample("minimal"));
        testsupport::WriteFileBytes(fs::path(s.ElectionFolder()) / kMarker, "results");
        const std::vector<std::string> firstAudit = Station::AuditTextsIn(s.ElectionFolder());
        c.leave(s);
        ASSERT_FALSE(fs::exists(s.ElectionFolder() + "election.mdb"));

        // The first election's good medium, and the station started again.
        s.EmptyMedia();
        s.PutOnMedia(Sample("minimal"));
        s.boxes.shown.clear();
        CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
        ASSERT_EQ(Open(s, doc), 1);
        EXPECT_TRUE(s.boxes.shown.empty()) << s.boxes.shown.front();
        doc.CloseElection();
        EXPECT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));

        const std::vector<std::string> audit = s.AuditTexts();
        const std::vector<fs::path> kept = s.KeptFolders();
        EXPECT_EQ(kept.size(), c.keptFolders);
        auto keptWithMarker = std::find_if(kept.begin(), kept.end(),
                                           [](const fs::path& folder) { return fs::exists(folder / kMarker); });
        switch (c.outcome) {
        case Outcome::keptInPlace:
            EXPECT_EQ(BytesOf(fs::path(s.ElectionFolder()) / kMarker), "results");
            ASSERT_GT(audit.size(), firstAudit.size());
            EXPECT_TRUE(std::equal(firstAudit.begin(), firstAudit.end(), audit.begin()));
            EXPECT_EQ(std::count(audit.begin(), audit.end(),
                                 "Settled election.mdb: missing from the secondary; built anew from the removable media"),
                      1);
            break;
        case Outcome::keptAside: {
            ASSERT_NE(keptWithMarker, kept.end());
            EXPECT_EQ(testsupport::ReadFileBytes(*keptWithMarker / kMarker), "results");
            const std::vector<std::string> keptAudit = Station::AuditTextsIn(*keptWithMarker);
            if (c.keptFolders == 2)
                EXPECT_EQ(keptAudit, firstAudit);
            else
                EXPECT_EQ(testsupport::ReadFileBytes(*keptWithMarker / "election.adt"), std::string(40, 'x'));
            // The new election's log names the folder it found without a database.
            ASSERT_GE(audit.size(), 2u);
            EXPECT_EQ(audit[0], "**** START OF AUDIT FILE ****");
            EXPECT_EQ(audit[1].rfind("Secondary ", 0), 0u) << audit[1];
            EXPECT_NE(audit[1].find(" kept as " + kept.back().filename().string() +
                                    " and overwritten from the removable media"),
                      std::string::npos)
                << audit[1];
            break;
        }
        case Outcome::emptied:
            EXPECT_FALSE(fs::exists(fs::path(s.ElectionFolder()) / "election.mdb.Xa12bc"));
            EXPECT_EQ(audit, (std::vector<std::string>{"**** START OF AUDIT FILE ****", "Election opened",
                                                        "Election closed"}));
            break;
        }
    }
}
