/*
 * Runs the election build dialog from start to finish and compares the database and style sheet it
 * leaves with values worked out from the election description. A test loads a description, changes
 * it if needed, and hands it to the fixture, which writes it out as a download file and runs the
 * dialog on it. Changes must therefore be made before the build call. The fixture gathers message
 * box texts instead of showing them, and opens the finished database on the first query. Program
 * variant and message box presenter are global, so the fixture sets them when it is created and
 * resets them at its end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sqlite3.h>
#include <tuple>
#include <vector>

#include "DownloadWriter.h"
#include "Description.h"
#include "tests/election/QueryRows.h"
#include "TestSupport.h"
#include "ballot/style/StyleSheet.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "platform/MessageBox.h"
#include "platform/ProtectedData.h"

namespace fs = std::filesystem;
using testsupport::ArtifactPath;
using testsupport::SourcePath;
using testsupport::TempDir;

namespace {

// Returns a fresh copy on each call, so a test can alter its election without touching the others.
electiongen::Election Sample(const std::string& name) {
    return electiongen::LoadDescription(SourcePath("tools/elections/" + name + ".json").string());
}

// A system folder with the installed templates, a medium, an election folder
// and the boxes the build shows.
class BuildFixture {
public:
    // Puts the chosen variant's templates into temporary folders and points the document at them.
    // Tests may then damage or edit a template without changing the installed one.
    explicit BuildFixture(bool checkIn = false) : m_checkIn(checkIn) {
        SetProgramVariant(checkIn ? ProgramVariant::CheckIn : ProgramVariant::Terminal);
        const fs::path installed = fs::path(MARVESSA_BINARY_DIR) / (checkIn ? "system/checkin" : "system");
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(installed / name, system / name);
        doc.SetSystemFolder(system.folder());
        doc.SetMediaFolder(media.folder());
        doc.SetElectionFolder(election.folder() + "Castwell/");
        // Answers IDOK to whatever is asked, so no test waits for a person. The caption is kept
        // only when it is "Error", as a prefix: caption "Error" with text "Internal Error" is
        // stored as "Error: Internal Error".
        SetMessageBoxPresenter([this](const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption == "Error" ? "Error: " + text : text);
            return IDOK;
        });
    }
    // The presenter holds a pointer to this object and has to go before it does. The database is
    // closed here too, ahead of the temporary folders, which are members and are destroyed after
    // this body has run.
    ~BuildFixture() {
        SetMessageBoxPresenter({});
        CloseDb();
        SetProgramVariant(ProgramVariant::Terminal);
    }

    // Writes the download and runs the dialog until it ends, returning IDOK or IDCANCEL to the
    // test. DoModal blocks, so beforeRun is the one chance to reach the dialog; what it wants done
    // during the build it must queue, for example with a timer.
    int Build(const electiongen::Election& e, std::function<void(CBuildElectionDlg&)> beforeRun = {}) {
        electiongen::WriteDownloadFile((media / "election.dld").string(), e, m_checkIn ? 5 : 3);
        CBuildElectionDlg dialog(doc);
        if (beforeRun)
            beforeRun(dialog);
        return dialog.DoModal();
    }

    std::string DatabasePath() const { return doc.GetElectionFolder() + "election.mdb"; }
    bool HasDatabase() const { return fs::exists(DatabasePath()); }

    // Opens the database on first use and keeps the handle for later queries. Read-only mode also
    // means that a missing file is reported as a failure and not created empty.
    sqlite3* Db() {
        if (!m_db && sqlite3_open_v2(DatabasePath().c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << DatabasePath();
        return m_db;
    }
    // May be called with nothing open. Clearing the pointer lets the next query open the file
    // again.
    void CloseDb() {
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
    }
    std::vector<std::vector<std::string>> Rows(const std::string& sql) { return testsupport::QueryRows(Db(), sql); }
    // Gives the first column of the first row. With no result it returns "no row", so a comparison
    // fails with readable text instead of indexing an empty vector.
    std::string Value(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? "no row" : rows[0][0];
    }
    // The brackets are needed for table names with spaces, such as Ballots Cast.
    long Count(const std::string& table) { return std::stol(Value("SELECT COUNT(*) FROM [" + table + "]")); }

    testsupport::ScopedRegistryRoot registry;
    // Declared ahead of doc, so the folders are still there when doc is destroyed; members go in
    // reverse order.
    TempDir system, media, election;
    CElectionDoc doc;
    std::vector<std::string> boxes;

private:
    bool m_checkIn;
    sqlite3* m_db = nullptr;
};

// The counter rows an election must get, computed from its description alone.
struct ExpectedCounters {
    // Expected row counts, not vote sums. Ballots cast has a row per distinct ballot and boundary,
    // undervotes one per distinct boundary and issue, and total votes one per countable choice of
    // each of those. Issue boundaries are counted without removing duplicates.
    long ballotsCast = 0, issueBoundaries = 0, totalVotes = 0, undervotes = 0;
};

// Walks the ballot boundaries once, using lookup maps built first. A boundary whose level-2 id is
// in no level-1 leaf, or whose ballot is unknown, makes at() throw instead of being counted
// wrongly.
ExpectedCounters CountersOf(const electiongen::Election& e) {
    std::map<int, int> level1Of;
    for (const auto& leaf : e.boundaryTree.at(0).leaves)
        for (int level2 : leaf.level2Ids)
            level1Of[level2] = leaf.entry.id;
    // Holds pointers into e.ballots, which stay valid because e is not changed here.
    std::map<int, const electiongen::Ballot*> ballots;
    for (const auto& ballot : e.ballots)
        ballots[ballot.ballotId] = &ballot;
    std::map<int, long> choices;
    // Choices with writeIn equal to 1 get no total-votes row, so they add 0. A contest with three
    // choices, one of them such a write-in, counts as 2.
    for (const auto& contest : e.contests)
        for (const auto& choice : contest.choices)
            choices[contest.issueId] += choice.writeIn != 1;
    ExpectedCounters expected;
    // Sets, because a ballot can be listed more than once for the same boundary and must still
    // count once.
    std::set<std::tuple<int, int, int>> cast;
    std::set<std::tuple<int, int, int>> issueLevels;
    for (const auto& boundary : e.ballotBoundaries) {
        const int level1 = level1Of.at(boundary.level2Id);
        cast.insert({boundary.ballotId, level1, boundary.level2Id});
        for (const auto& issue : ballots.at(boundary.ballotId)->issues) {
            // Counted ahead of the set insert on purpose: two ballots with the same issue in one
            // precinct give two issue boundaries but a single undervotes row.
            ++expected.issueBoundaries;
            issueLevels.insert({level1, boundary.level2Id, issue.issueId});
        }
    }
    expected.ballotsCast = static_cast<long>(cast.size());
    expected.undervotes = static_cast<long>(issueLevels.size());
    // A contest with 2 countable choices in 3 precincts adds 2 three times, so 6 rows.
    for (const auto& [level1, level2, issue] : issueLevels)
        expected.totalVotes += choices[issue];
    return expected;
}

void ExpectCounters(BuildFixture& f, const electiongen::Election& e) {
    const ExpectedCounters expected = CountersOf(e);
    EXPECT_EQ(f.Count("Ballots Cast"), expected.ballotsCast);
    EXPECT_EQ(f.Count("Issue Boundaries"), expected.issueBoundaries);
    EXPECT_EQ(f.Count("Total Votes"), expected.totalVotes);
    EXPECT_EQ(f.Count("Total Undervotes"), expected.undervotes);
    // Here Total Votes is both the table and its column. No row may differ from zero, since a new
    // election has no votes yet.
    EXPECT_EQ(f.Value("SELECT COUNT(*) FROM [Total Votes] WHERE [Total Votes] <> 0"), "0");
}

}  // namespace

TEST(BuildElection, EachSampleElectionBuildsWithItsCountersAndStyleSheet) {
    for (const char* name : {"minimal", "general", "open-primary", "open-primary-inballot", "large"}) {
        SCOPED_TRACE(name);
        // A new fixture for each sample, so no file from the previous build can be mistaken for
        // this one's.
        BuildFixture f;
        const electiongen::Election e = Sample(name);
        // A picture of the dialog at work on the large election, for a person to look at.
        auto snapshot = [&](CBuildElectionDlg& dialog) {
            if (std::string(name) != "large")
                return;
            // The dialog is the timer's parent and deletes it, so no timer outlives the dialog it
            // looks at.
            auto* timer = new QTimer(&dialog);
            // Checks the status line on each tick and takes the picture when the issues stage
            // shows. If that text never comes up, no picture is saved and the test still passes.
            QObject::connect(timer, &QTimer::timeout, &dialog, [&dialog, timer] {
                auto* status = qobject_cast<QLabel*>(dialog.Control(CProgressThreadDlg::IDC_STATUS2));
                if (status && status->text().startsWith("Setting up Issues")) {
                    dialog.grab().save(QString::fromStdString(ArtifactPath("build-election-dialog.png").string()));
                    // Stops after one picture; otherwise each later tick in the same stage would
                    // overwrite it.
                    timer->stop();
                }
            });
            timer->start(1);
        };
        ASSERT_EQ(f.Build(e, snapshot), IDOK);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(f.boxes.empty()) << f.boxes.front();
        ExpectCounters(f, e);
        EXPECT_EQ(f.Count("Languages"), static_cast<long>(e.languages.size()));
        EXPECT_EQ(f.Count("Castwell Text"), static_cast<long>(e.languages.size()));
        EXPECT_EQ(f.Value("SELECT [ElectionID] FROM [Election]"), std::to_string(e.header.electionId));
        // Only the finished files are left in the election folder.
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(f.doc.GetElectionFolder()))
            files.insert(entry.path().filename().string());
        // Comparing the whole set also catches leftovers, such as a temporary file the build
        // forgot to delete.
        EXPECT_EQ(files, (std::set<std::string>{"election.mdb", "layout.sty"}));
        EXPECT_EQ(fs::file_size(f.system / "tabscript.tso"), e.reportScript.size());
        if (std::string(name) == "general") {
            // The counter checks above opened the database, so the handle is released before the
            // file is copied.
            f.CloseDb();
            fs::copy_file(f.DatabasePath(), ArtifactPath("general-election.mdb"), fs::copy_options::overwrite_existing);
            fs::copy_file(f.doc.GetElectionFolder() + "layout.sty", ArtifactPath("general-layout.sty"),
                          fs::copy_options::overwrite_existing);
        }
    }
}

TEST(BuildElection, ElectionRowTakesTheDownloadsIdentityAndKeepsTheDialUpPasswordProtected) {
    BuildFixture f;
    electiongen::Election e = Sample("general");
    ASSERT_EQ(f.Build(e), IDOK);
    auto row = f.Rows("SELECT [VoteCenterKey], [CounterBatchKey], [DownloadVersion], [PPPHint], [Status], "
                      "[CanCrossover], [IsPrimary], [OpenPrimary], [DefaultLanguageID], [ScaleFactor], [PPPPassword] "
                      "FROM [Election]");
    // Stops the test here if there is not exactly one row, since the checks below index row[0].
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], std::to_string(e.header.voteCenterKey));
    EXPECT_EQ(row[0][1], std::to_string(e.header.counterBatchKey));
    EXPECT_EQ(row[0][2], std::to_string(e.header.downloadVersion));
    EXPECT_EQ(row[0][3], std::to_string(e.header.pppHint));
    EXPECT_EQ(row[0][4], "1");
    EXPECT_EQ(row[0][5], "-1");
    EXPECT_EQ(row[0][6], "0");  // no contest belongs to a party
    EXPECT_EQ(row[0][7], "0");
    EXPECT_EQ(row[0][8], "1");
    EXPECT_EQ(row[0][9], std::to_string(e.layout.scaleFactor));
    // Two checks together: the stored password must differ from the plain one, and unprotecting it
    // under the same name must give the plain one back.
    EXPECT_NE(row[0][10], e.header.pppPassword);
    EXPECT_EQ(UnprotectSecret(row[0][10], "PPPPassword"), e.header.pppPassword);
}

// Changes the general election in two places before a single build, then checks each affected
// column and how each contest type is stored.
TEST(BuildElection, DownloadEdgeCasesLandInTheirColumns) {
    BuildFixture f;
    electiongen::Election e = Sample("general");
    // Two languages marked as the default: the later one wins.
    e.languages.at(1).localeId = 1033;
    // The ballot shows contest 2's first choice third.
    auto& order = e.ballots.at(0).issues.at(1).order;
    // The swap below uses begin() + 2, which needs at least three entries.
    ASSERT_GE(order.size(), 3u);
    // Looks the choice up by candidate id, as it need not be the first entry in the ballot's
    // order.
    const auto first = std::find_if(order.begin(), order.end(), [&](const electiongen::ChoiceOrder& o) {
        return o.candidateId == e.contests.at(1).choices.at(0).candidateId;
    });
    ASSERT_NE(first, order.end());
    std::iter_swap(first, order.begin() + 2);
    ASSERT_EQ(f.Build(e), IDOK);

    EXPECT_EQ(f.Value("SELECT [DefaultLanguageID] FROM [Election]"), std::to_string(e.languages.at(1).id));
    // Both numbers count from 0: the ballot's second contest has Sequence 1, and its first choice,
    // now in third place, gives RotationIndex 2.
    EXPECT_EQ(f.Value("SELECT [RotationIndex] FROM [Ballot Issues] WHERE [BallotID] = " +
                      std::to_string(e.ballots.at(0).ballotId) + " AND [Sequence] = 1"),
              "2");
    // The apostrophe in the name must survive being written through SQL.
    EXPECT_EQ(f.Value("SELECT [Name] FROM [Level2] WHERE [Level2ID] = 102"), "Precinct 102 - Miller's Ford");
    // Contests by type: tickets own a ticket row per contest and its texts.
    for (const auto& contest : e.contests) {
        SCOPED_TRACE(contest.issueId);
        const std::string issue = std::to_string(contest.issueId);
        auto row = f.Rows("SELECT [IssueTypeID], [TicketID], [KeepWithNext] FROM [Issue] WHERE [IssueID] = " + issue);
        ASSERT_EQ(row.size(), 1u);
        const long tickets = f.Count("Ticket") ? std::stol(f.Value("SELECT COUNT(*) FROM [Ticket] WHERE [TicketID] = " + issue)) : 0;
        const long ticketTexts = std::stol(f.Value("SELECT COUNT(*) FROM [Ticket Text] WHERE [TicketID] = " + issue));
        // Contest types map to other numbers in the database: 8 to 16, 3 to 5, 6 to 9 and 9 to 17.
        // Types 8 and 3 use their own issue id as ticket id and own one ticket row; 6 and 9 point
        // to the ticket of the linked contest and own none.
        switch (contest.type) {
        case 8:
            EXPECT_EQ(row[0], (std::vector<std::string>{"16", issue, "-1"}));
            EXPECT_EQ(tickets, 1);
            EXPECT_EQ(ticketTexts, static_cast<long>(contest.texts.size()));
            break;
        case 3:
            EXPECT_EQ(row[0], (std::vector<std::string>{"5", issue, "0"}));
            EXPECT_EQ(tickets, 1);
            break;
        case 6:
        case 9:
            EXPECT_EQ(row[0], (std::vector<std::string>{contest.type == 6 ? "9" : "17", std::to_string(contest.linkedTicket), "NULL"}));
            EXPECT_EQ(tickets, 0);
            break;
        default:
            // A marker of 1 means a plain contest, stored as type 1 with no ticket. Other values
            // are themselves the ticket id, stored with type 6.
            if (contest.ticketOrMarker == 1)
                EXPECT_EQ(row[0], (std::vector<std::string>{"1", "NULL", "NULL"}));
            else
                EXPECT_EQ(row[0], (std::vector<std::string>{"6", std::to_string(contest.ticketOrMarker), "NULL"}));
            EXPECT_EQ(tickets, 0);
        }
    }
}

// True is stored as -1 and false as 0. With party 0 on all boundaries the primary is open; giving
// just one boundary a party closes it, while IsPrimary stays -1 in both rounds.
TEST(BuildElection, OpenPrimaryFollowsTheBallotBoundariesParties) {
    for (bool oneBoundaryForAParty : {false, true}) {
        SCOPED_TRACE(oneBoundaryForAParty);
        BuildFixture f;
        electiongen::Election e = Sample("open-primary");
        for (auto& boundary : e.ballotBoundaries)
            boundary.party = 0;
        if (oneBoundaryForAParty)
            e.ballotBoundaries.at(0).party = e.voterGroups.at(0).entry.id;
        ASSERT_EQ(f.Build(e), IDOK);
        EXPECT_EQ(f.Value("SELECT [IsPrimary] FROM [Election]"), "-1");
        EXPECT_EQ(f.Value("SELECT [OpenPrimary] FROM [Election]"), oneBoundaryForAParty ? "0" : "-1");
    }
}

TEST(BuildElection, AFailedBuildIsReportedAndLeavesNoDatabase) {
    const std::string failed = "Build Election Failed.";
    const std::string internal = "Error Building election: Internal Error";
    // Each case names one way to spoil a good election and the boxes expected from it, in the
    // order they are shown.
    struct Case {
        const char* name;
        std::function<void(electiongen::Election&)> spoil;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a ballot boundary in no level-1 boundary",
         [](electiongen::Election& e) { e.ballotBoundaries.push_back({0, 999, e.ballots.at(0).ballotId, 0}); },
         {internal, failed}},
        {"a choice number beyond a byte",
         [](electiongen::Election& e) { e.contests.at(1).choices.at(0).considerationId = 256; },
         {internal, failed}},
        {"a language id beyond a 16-bit integer",
         [](electiongen::Election& e) {
             // Only language 2 is renumbered, to 40000, which is above 32767, the largest signed
             // 16-bit value.
             for (auto& contest : e.contests)
                 for (auto& text : contest.texts)
                     if (text.languageId == 2)
                         text.languageId = 40000;
         },
         {internal, failed}},
        {"a screen text missing a language",
         [](electiongen::Election& e) { e.screenTexts.at(0).texts.pop_back(); },
         {internal, failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        electiongen::Election e = Sample("general");
        // A database left by an earlier build goes as well.
        ASSERT_EQ(f.Build(e), IDOK);
        // Empties the list after the good build, so the comparison below covers the failed build
        // alone.
        f.boxes.clear();
        c.spoil(e);
        // This second build uses the same folders as the good one, so the old database is there to
        // be removed.
        EXPECT_EQ(f.Build(e), IDCANCEL);
        EXPECT_EQ(f.boxes, c.boxes);
        EXPECT_FALSE(f.HasDatabase());
        EXPECT_TRUE(IsPathEmpty(f.doc.GetElectionFolder()) ||
                    !fs::exists(f.doc.GetElectionFolder() + "election.mdb"));
    }
}

// Here a whole screen text is missing, which only brings a warning. A text that is present but
// lacks one language fails the build, as in the failure cases above.
TEST(BuildElection, MissingScreenTextsWarnAndTheBuildGoesOn) {
    BuildFixture f;
    electiongen::Election e = Sample("general");
    e.screenTexts.pop_back();
    ASSERT_EQ(f.Build(e), IDOK);
    EXPECT_EQ(f.boxes, (std::vector<std::string>{
                           "Orvel KQText does not match Castwell version.  Upgrade Orvel KQText and re-download"}));
    EXPECT_EQ(f.Count("Castwell Text"), static_cast<long>(e.languages.size()));
}

TEST(BuildElection, MissingInputsAreNamedBeforeTheBuildFails) {
    BuildFixture f;
    fs::remove(f.system / "layout.sty");
    EXPECT_EQ(f.Build(Sample("minimal")), IDCANCEL);
    // Guards the three index accesses that follow.
    ASSERT_EQ(f.boxes.size(), 3u);
    EXPECT_EQ(f.boxes[0], "Cannot Find Ballot Style Template File");
    // rfind with position 0 matches only at the start, so the wording after the prefix is left
    // open.
    EXPECT_EQ(f.boxes[1].rfind("Error Building election: ", 0), 0u);
    EXPECT_EQ(f.boxes[2], "Build Election Failed.");
    EXPECT_FALSE(f.HasDatabase());
}

TEST(BuildElection, AnAbortedBuildLeavesNoDatabase) {
    BuildFixture f;
    // The zero-delay timer is queued before DoModal and fires once its event loop runs, so the
    // abort reaches a dialog that is already open.
    EXPECT_EQ(f.Build(Sample("general"),
                      [](CBuildElectionDlg& dialog) { QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnAbort(); }); }),
              IDCANCEL);
    // An abort shows only the closing message, with no "Error Building election" box before it.
    EXPECT_EQ(f.boxes, (std::vector<std::string>{"Build Election Failed."}));
    EXPECT_FALSE(f.HasDatabase());
    EXPECT_TRUE(IsPathEmpty(f.doc.GetElectionFolder()));
}

TEST(BuildElection, TheVoteBoxIsScaledAndTheLayoutValuesTaken) {
    BuildFixture f;
    {
        // A template whose vote box is 20 x 20.
        CStyleSheet sheet;
        // Edits the fixture's own copy of the template, which the build then reads. The inner
        // block ends the sheet's life before that.
        sheet.Load((f.system / "layout.sty").string());
        auto* box = sheet.m_ballotStyle.m_issueGroup->m_withSectionHeader->m_vote->m_voteBox;
        box->m_boxWidth = box->m_boxHeight = 20;
        sheet.Save((f.system / "layout.sty").string());
    }
    electiongen::Election e = Sample("general");
    // 98304 is 1.5 times 65536, and the box grows by the same 1.5, from 20 to 30.
    e.layout.scaleFactor = 98304;
    ASSERT_EQ(f.Build(e), IDOK);
    CStyleSheet built;
    built.Load(f.doc.GetElectionFolder() + "layout.sty");
    const auto* box = built.m_ballotStyle.m_issueGroup->m_withSectionHeader->m_vote->m_voteBox;
    EXPECT_EQ(box->m_boxWidth, 30);
    EXPECT_EQ(box->m_boxHeight, 30);
    const CBallotLayoutValues& layout = built.m_ballotStyle.GetLayout();
    // The six layout fields come from values[1] to values[6], in this order.
    EXPECT_EQ(layout.headerHeight, e.layout.values[1]);
    EXPECT_EQ(layout.footerHeight, e.layout.values[2]);
    EXPECT_EQ(layout.columns, e.layout.values[3]);
    EXPECT_EQ(layout.navigationHeight, e.layout.values[4]);
    EXPECT_EQ(layout.navigationPosition, e.layout.values[5]);
    EXPECT_EQ(layout.barInColumn, e.layout.values[6]);
}

TEST(BuildElection, TheCheckInStationKeepsColoursAndLeavesTheCountersToItsAccumulation) {
    BuildFixture f(true);
    electiongen::Election e = Sample("general");
    // Two of these values are looked for in the style sheet below: 26 as both sides of the vote
    // box and 7 as m_checkInValue2.
    e.layout.furtherValues[0] = 26;
    e.layout.furtherValues[1] = 7;
    e.layout.furtherValues[3] = 0;
    ASSERT_EQ(f.Build(e), IDOK);
    EXPECT_TRUE(f.boxes.empty());
    const auto& party = e.voterGroups.at(0);
    // Colours are compared as signed 32-bit numbers, so one with the top bit set is expected as a
    // negative number.
    EXPECT_EQ(f.Value("SELECT [Color] FROM [Affiliations] WHERE [GPEntityID] = " + std::to_string(party.entry.id)),
              std::to_string(static_cast<std::int32_t>(party.color)));
    EXPECT_EQ(f.Value("SELECT [RaceBg] FROM [Issue] WHERE [IssueID] = " + std::to_string(e.contests.at(1).issueId)),
              std::to_string(static_cast<std::int32_t>(e.contests.at(1).raceBg)));
    // On this station Issue Boundaries is a view and not a filled table, yet it must give the same
    // number of rows as the count from the description.
    EXPECT_EQ(f.Value("SELECT type FROM sqlite_master WHERE name = 'Issue Boundaries'"), "view");
    EXPECT_EQ(f.Count("Issue Boundaries"), CountersOf(e).issueBoundaries);
    // The counter tables exist but stay empty, unlike on the terminal, where the build fills them
    // with zero rows.
    EXPECT_EQ(f.Count("Ballots Cast"), 0);
    EXPECT_EQ(f.Count("Total Votes"), 0);
    EXPECT_EQ(f.Count("Total Undervotes"), 0);
    EXPECT_EQ(f.Count("Level2"), static_cast<long>(e.precincts.size()));

    // The sheet is created for the check-in variant before loading, to match the file the build
    // wrote.
    CStyleSheet built(ProgramVariant::CheckIn);
    built.Load(f.doc.GetElectionFolder() + "layout.sty");
    const auto* box = built.m_ballotStyle.m_issueGroup->m_withSectionHeader->m_vote->m_voteBox;
    EXPECT_EQ(box->m_boxWidth, 26);
    EXPECT_EQ(box->m_boxHeight, 26);
    EXPECT_EQ(box->m_checkInValue, 1);
    EXPECT_EQ(built.m_ballotStyle.m_checkInValue2, 7);
}

TEST(BuildElection, TheCheckInStationNamesAnItemWithoutATextPerLanguage) {
    BuildFixture f(true);
    electiongen::Election e = Sample("general");
    // Removes one language's text from the second contest; the message must then name that
    // contest.
    e.contests.at(1).texts.pop_back();
    EXPECT_EQ(f.Build(e), IDCANCEL);
    EXPECT_EQ(f.boxes, (std::vector<std::string>{"Error: Missing languages for race (2) United States Senator",
                                                 "Build Election Failed."}));
    EXPECT_FALSE(f.HasDatabase());
}

TEST(BuildElection, TheCheckInStationFillsOnlyAnEmptyTemplate) {
    BuildFixture f(true);
    sqlite3* db = nullptr;
    // Puts a single language row into the fixture's copy of the template, which is enough for the
    // build to refuse it.
    ASSERT_EQ(sqlite3_open((f.system / "election.mdb").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO [Languages] ([LanguageID]) VALUES (9)", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the build, so the row is on disk and no handle is left on the template.
    sqlite3_close(db);
    EXPECT_EQ(f.Build(Sample("minimal")), IDCANCEL);
    EXPECT_EQ(f.boxes, (std::vector<std::string>{"Error: Internal Error", "Build Election Failed."}));
    EXPECT_FALSE(f.HasDatabase());
}
