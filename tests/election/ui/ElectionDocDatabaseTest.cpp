/*
 * Checks when the document opens an existing election database, when it asks to rebuild it, and
 * when it gives up. A test places a database with a chosen identity in the election folder,
 * scripts the official's answers and calls OpenOrBuildDatabase with the header to match. A
 * subclass replaces the real build with one that copies the template and counts its calls. The
 * last tests cover the scale factor, which sets a magnification shared by the whole process.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <sqlite3.h>
#include <vector>

#include "MarvessaVersion.h"
#include "ScriptedOfficial.h"
#include "TestSupport.h"
#include "ballot/RtfRenderer.h"
#include "ballot/style/StyleSheet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

const std::string kVersionPrompt = "Database Version Does Not Match App.  Rebuild?";
const std::string kMatchPrompt = "Database does not match DLD.  Rebuild?";

// The defaults agree with the running version and with the fixture's Header(), so a case that sets
// one field differs from a match in that field alone.
struct DatabaseRow {
    int major = MARVESSA_VERSION_MAJOR;
    int minor = MARVESSA_VERSION_MINOR;
    int electionId = 11;
    int voteCenterKey = 22;
    int downloadVersion = 3;
    int counterBatchKey = 44;
    int scaleFactor = 65536;
};

// Makes an election database from the template with the given identity.
void MakeDatabase(const std::string& path, const DatabaseRow& row) {
    // Overwriting is needed because a rebuild writes over the database that was refused.
    fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system/election.mdb", path, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    // A fatal assertion leaves only this helper, not the test that called it; the test goes on
    // with whatever file is there.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = "DELETE FROM [Version]; INSERT INTO [Version] VALUES (" + std::to_string(row.major) + ", " +
                      std::to_string(row.minor) +
                      "); INSERT INTO [Election] ([ElectionID], [VoteCenterKey], [DownloadVersion], "
                      "[CounterBatchKey], [ScaleFactor]) VALUES (" +
                      std::to_string(row.electionId) + ", " + std::to_string(row.voteCenterKey) + ", " +
                      std::to_string(row.downloadVersion) + ", " + std::to_string(row.counterBatchKey) + ", " +
                      std::to_string(row.scaleFactor) + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A document whose Build Election is a stand-in that writes a good database.
class TestDoc : public CElectionDoc {
public:
    int builds = 0;
    int buildResult = IDOK;
    DatabaseRow built;

protected:
    // The call is counted before the result is looked at, so a cancelled build counts too. Only
    // IDOK writes a database; any other result leaves the folder as it was.
    int RunBuildElection() override {
        ++builds;
        if (buildResult == IDOK)
            MakeDatabase(GetElectionFolder() + "election.mdb", built);
        return buildResult;
    }
};

struct DatabaseFixture {
    TempDir system, media, election;
    testsupport::ScopedRegistryRoot registry;
    TestDoc doc;
    ScriptedOfficial official;
    DatabaseFixture() {
        fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system/Tessaly.MDW", system / "Tessaly.MDW");
        doc.SetSystemFolder(system.folder());
        doc.SetMediaFolder(media.folder());
        doc.SetElectionFolder(election.folder());
        doc.SetPrompt(official.Prompt());
        // These bytes are not a real download. The build is replaced and the header comes from the
        // test, so the file only has to be present.
        WriteFileBytes(media / "election.dld", "download");
    }
    CElectionHeader Header(int counterBatchKey = 44) const {
        CElectionHeader header;
        header.ElectionID = 11;
        header.VoteCenterKey = 22;
        header.DownloadVersion = 3;
        header.CounterBatchKey = counterBatchKey;
        return header;
    }
};

// Turns an exception into its message so that a table can hold the expected outcome; an empty
// string means that nothing was thrown. Exceptions not derived from CException pass through.
std::string Failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const CException& e) {
        return e.GetMessage();
    }
    return "";
}

}  // namespace

// A wrong version brings the version question, a wrong identity the download question, and a case
// asks at most once. A header batch key of -1 accepts a database holding 99, while a key of 44
// does not. After OK the rebuilt database has the default identity, so it opens without a further
// question; after Cancel nothing is built and opening fails.
TEST(ElectionDocDatabase, ChecksVersionAndDownloadAndRebuildsOnTheOfficialsWord) {
    struct Case {
        const char* name;
        DatabaseRow existing;
        int headerCounterBatchKey;
        std::deque<int> answers;
        std::vector<std::string> asked;
        int builds;
        const char* failure;
    } cases[] = {
        {"matches", {}, 44, {}, {}, 0, ""},
        {"counter batch -1 takes any", {.counterBatchKey = 99}, -1, {}, {}, 0, ""},
        {"other counter batch, rebuilt", {.counterBatchKey = 99}, 44, {IDOK}, {kMatchPrompt}, 1, ""},
        {"another version, rebuilt", {.minor = MARVESSA_VERSION_MINOR + 1}, 44, {IDOK}, {kVersionPrompt}, 1, ""},
        {"another version, refused", {.major = 0}, 44, {IDCANCEL}, {kVersionPrompt}, 0, "Couldn't Open Database"},
        {"other election, refused", {.electionId = 12}, 44, {IDCANCEL}, {kMatchPrompt}, 0, "Couldn't Open Database"},
        {"other vote centre", {.voteCenterKey = 23}, 44, {IDCANCEL}, {kMatchPrompt}, 0, "Couldn't Open Database"},
        {"other download", {.downloadVersion = 4}, 44, {IDCANCEL}, {kMatchPrompt}, 0, "Couldn't Open Database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseFixture setup;
        MakeDatabase(setup.election.folder() + "election.mdb", c.existing);
        setup.official.answers = c.answers;
        EXPECT_EQ(Failure([&] { setup.doc.OpenOrBuildDatabase(setup.Header(c.headerCounterBatchKey)); }), c.failure);
        EXPECT_EQ(setup.official.asked, c.asked);
        EXPECT_EQ(setup.doc.builds, c.builds);
        EXPECT_EQ(setup.doc.IsElectionOpen(), std::string(c.failure).empty());
        setup.doc.CloseDatabase();
    }
}

TEST(ElectionDocDatabase, AMissingDatabaseIsBuiltAfterTheMediumIsInserted) {
    const std::string insert = "Please insert election media in drive ";
    {
        // The download is missing, so each OK leads to the same question again and the third
        // answer, Cancel, ends the attempt before a build starts.
        DatabaseFixture setup;
        fs::remove(setup.media / "election.dld");
        setup.official.answers = {IDOK, IDOK, IDCANCEL};
        EXPECT_EQ(Failure([&] { setup.doc.OpenOrBuildDatabase(setup.Header()); }), "Build Database Failed");
        EXPECT_EQ(setup.official.asked, std::vector<std::string>(3, insert + setup.media.folder()));
        EXPECT_EQ(setup.doc.builds, 0);
    }
    {
        DatabaseFixture setup;
        EXPECT_EQ(Failure([&] { setup.doc.OpenOrBuildDatabase(setup.Header()); }), "");
        EXPECT_EQ(setup.doc.builds, 1);
        EXPECT_TRUE(setup.doc.IsElectionOpen());
        setup.doc.CloseDatabase();
        EXPECT_FALSE(setup.doc.IsElectionOpen());
    }
    {
        DatabaseFixture setup;
        setup.doc.buildResult = IDCANCEL;
        EXPECT_EQ(Failure([&] { setup.doc.OpenOrBuildDatabase(setup.Header()); }), "Build Database Failed");
        EXPECT_FALSE(setup.doc.IsElectionOpen());
    }
}

// The scale is multiplied by 3/2: 65536 gives 98304, and -3 gives -4.5, which becomes -4 where
// rounding down would give -5. Zero, negative and very large scales are not sane.
TEST(ElectionDocDatabase, MagnificationIsOneAndAHalfTimesTheScaleTruncatedTowardZero) {
    EXPECT_EQ(CElectionDoc::BallotMagnification(65536), 98304);
    EXPECT_EQ(CElectionDoc::BallotMagnification(-3), -4);
    EXPECT_TRUE(CElectionDoc::IsScaleFactorSane(65536));
    EXPECT_TRUE(CElectionDoc::IsScaleFactorSane(98304));
    EXPECT_FALSE(CElectionDoc::IsScaleFactorSane(-3));
    EXPECT_FALSE(CElectionDoc::IsScaleFactorSane(0));
    EXPECT_FALSE(CElectionDoc::IsScaleFactorSane(0x7FFFFFFF));
}

TEST(ElectionDocDatabase, TheStyleSheetLoadsAndTheBallotTextIsMagnifiedByTheElectionsScale) {
    struct Case {
        int scaleFactor;
        int magnification;  // 0: refused
    } cases[] = {{65536, 98304}, {98304, 147456}, {-3, 0}, {0x7FFFFFFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleFactor);
        DatabaseFixture f;
        MakeDatabase(f.election.folder() + "election.mdb", {.scaleFactor = c.scaleFactor});
        fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system/layout.sty", f.election / "layout.sty");
        f.doc.OpenOrBuildDatabase(f.Header());
        // Magnification is static in the renderer, so each case starts from a known value. In the
        // refused cases it must still be 65536 afterwards, which shows that the scale is checked
        // before the magnification is set.
        CRtfRenderer::SetMagnification(65536);
        if (c.magnification) {
            f.doc.LoadStyleSheet();
            ASSERT_NE(f.doc.GetStyleSheet(), nullptr);
            EXPECT_NE(f.doc.GetStyleSheet()->m_ballotStyle.m_issueGroup, nullptr);
            EXPECT_EQ(CRtfRenderer::GetMagnification(), c.magnification);
        } else {
            EXPECT_EQ(Failure([&] { f.doc.LoadStyleSheet(); }), "Internal Error");
            EXPECT_EQ(CRtfRenderer::GetMagnification(), 65536);
        }
        f.doc.CloseDatabase();
    }
    // Puts the shared value back for the tests that run after this one.
    CRtfRenderer::SetMagnification(65536);
}
