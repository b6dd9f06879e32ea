// The election summary, the screen texts of a language, and the check-in
// station's voter history and issue-boundaries query.

#include <gtest/gtest.h>

#include "ElectionDatabaseFixture.h"
#include "SmallElection.h"
#include "election/CastwellTextSet.h"
#include "election/ElectionInfo.h"
#include "election/util/APPException.h"
#include "election/IssueBoundariesQuery.h"
#include "election/IssueSet.h"
#include "election/ScreenTextTable.h"
#include "election/ScreenTextTableSet.h"
#include "election/VoterHistorySet.h"

namespace {

using testsupport::ElectionDatabase;

// The rows must be inserted before CElectionInfo is constructed, because the constructor does the
// reading and the getters are given no database.
TEST(ElectionInfoTest, ReadsTheElectionInItsDefaultLanguage) {
    ElectionDatabase election;
    testsupport::InsertSmallElection(*election.db());
    CElectionInfo info(election.db());
    EXPECT_EQ(info.GetElectionId(), 77);
    EXPECT_EQ(info.GetDefaultLanguageId(), 1);
    EXPECT_EQ(info.GetVoteCenterId(), 12);
    EXPECT_EQ(info.GetVoteCenterLabel(), "Town Hall");
    EXPECT_EQ(info.GetElectionDate(), "11/03/2026");
    EXPECT_EQ(info.GetDescription(), "General Election");
    EXPECT_EQ(info.GetLevel1Name(), "County");
    EXPECT_EQ(info.GetLevel2Name(), "Precinct");
    EXPECT_TRUE(info.IsOpenPrimary());  // stored as -1
    EXPECT_EQ(info.GetLanguageCount(), 2);
}

// The only text row is for language 1 while the election's default is -1, so no text matches: the
// description stays empty and the level names stay "Precinct" and "Split" instead of 'B' and 'C'.
// The -1 comes back as 65535, its value as an unsigned 16-bit number. The language count does not
// depend on that match and still finds the one row in Languages.
TEST(ElectionInfoTest, MissingTextsKeepTheDefaultsAndTheLanguageIsUnsigned) {
    ElectionDatabase election;
    CDaoDatabase& db = *election.db();
    db.Execute("INSERT INTO [Election] ([ElectionID], [DefaultLanguageID], [OpenPrimary]) VALUES (1, -1, 0)");
    db.Execute("INSERT INTO [Election Text] VALUES (1, 1, 'Other language', 'A', 'B', 'C')");
    db.Execute("INSERT INTO [Languages] VALUES ('English', 1, 1033)");
    CElectionInfo info(&db);
    EXPECT_EQ(info.GetDefaultLanguageId(), 65535);
    EXPECT_EQ(info.GetDescription(), "");
    EXPECT_EQ(info.GetLevel1Name(), "Precinct");
    EXPECT_EQ(info.GetLevel2Name(), "Split");
    EXPECT_FALSE(info.IsOpenPrimary());
    EXPECT_EQ(info.GetLanguageCount(), 1);
}

// The exception leaves the constructor itself, so no CElectionInfo exists without an election row.
// Reaching FAIL means that the missing row went unnoticed.
TEST(ElectionInfoTest, AnEmptyElectionTableIsADatabaseError) {
    ElectionDatabase election;
    try {
        CElectionInfo info(election.db());
        FAIL() << "an election without its row was read";
    } catch (const CDaoException& e) {
        EXPECT_EQ(e.GetErrorCode(), daoNoCurrentRecord);
        EXPECT_EQ(CaughtErrorText(e), "No current record.");
    }
}

TEST(ScreenTextTest, TextsWrittenByIdAreReadByNameInTheirLanguage) {
    ElectionDatabase election;
    {
        CScreenTextTableSet table(election.db());
        table.OpenAllColumns();
        // An id without a column gives a null pointer. The loop below can dereference the result
        // directly because its ids come from ScreenTextTable itself.
        EXPECT_EQ(table.FindText(999), nullptr);
        for (int language : {1, 2}) {
            table.AddNew();
            table.m_LanguageID = language;
            // FindText returns a pointer to the text held for that id, so the assignment fills the
            // new record in place. It has to happen between AddNew, which starts the record, and
            // Update, which stores it. The value names its own origin, such as "2:CounterLabel",
            // so a text bound to the wrong column or language is visible when read back.
            for (const CScreenTextEntry& entry : ScreenTextTable())
                *table.FindText(entry.textId) = std::to_string(language) + ":" + entry.column;
            table.Update();
        }
    }
    CCastwellTextSet texts(election.db());
    // The parameter is set before Open, which runs the query with it. Of the two stored rows only
    // the one for language 2 may come back.
    texts.m_LanguageIDParam = 2;
    texts.Open();
    ASSERT_FALSE(texts.IsEOF());
    EXPECT_EQ(texts.GetRecordCount(), 1);
    EXPECT_EQ(texts.m_CounterLabel, "2:CounterLabel");
    EXPECT_EQ(texts.m_OPF_Text1, "2:OPF_TEXT1");
    EXPECT_EQ(texts.m_VIF_Precinct, "2:VIF_Precinct");
    EXPECT_EQ(texts.m_VIF_Instructions, "2:VIF_Instructions");
    EXPECT_EQ(texts.m_VEF_CanceledText, "2:VEF_CanceledText");

    CCastwellTextSet missing(election.db());
    missing.m_LanguageIDParam = 3;
    missing.Open();
    EXPECT_TRUE(missing.IsEOF());
    EXPECT_EQ(missing.m_BF_NextButtonText, "");
}

// Runs as the check-in station because the terminal's database has no Voter History table.
TEST(VoterHistoryTest, TheStationFindsAVoterIdItMadeACardFor) {
    ElectionDatabase station(ProgramVariant::CheckIn);
    // Opens a new recordset on each call, so a lookup after the insert sees the stored row and not
    // an earlier result.
    auto lookUp = [&](const std::string& voter, int electionId) {
        CVoterHistorySet history(station.db());
        history.m_VoterIDParam = voter;
        history.m_ElectionIDParam = electionId;
        history.Open();
        return history.GetRecordCount();
    };
    EXPECT_EQ(lookUp("A-100", 0), 0);
    {
        CVoterHistorySet history(station.db());
        history.m_VoterIDParam = "A-100";
        history.Open();
        history.AddNew();
        history.m_VoterID = "A-100";
        history.m_ElectionID = 0;
        history.Update();
    }
    EXPECT_EQ(lookUp("A-100", 0), 1);
    // Voter ids match regardless of case, but the election id must match too, as the next lookup
    // with 5 shows.
    EXPECT_EQ(lookUp("a-100", 0), 1);
    EXPECT_EQ(lookUp("A-100", 5), 0);
    // The quotes belong to the value being looked up and do not become part of the SQL, so this is
    // just an id that nobody has.
    EXPECT_EQ(lookUp("A-100' OR '1'='1", 0), 0);
}

TEST(IssueBoundariesQueryTest, TheStationsQueryFollowsItsBallots) {
    ElectionDatabase station(ProgramVariant::CheckIn);
    CDaoDatabase& db = *station.db();
    testsupport::InsertSmallElection(db);
    DefineIssueBoundariesQuery(db);
    // Puts issue 200 on ballot 3 after the query has been defined. Its appearance in the result
    // shows that the query reads the ballot tables when opened and holds no copy from the time of
    // definition.
    db.Execute("INSERT INTO [Ballot Issues] VALUES (77, 3, 200, 1, 0)");
    CIssueSet issues(&db);
    issues.OpenForBoundary(20, 201, -1);
    std::vector<int> ids;
    for (; !issues.IsEOF(); issues.MoveNext())
        ids.push_back(issues.m_IssueID);
    // Sorting leaves the order of the issues out of the comparison; only which ones were found
    // counts.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{200, 300}));
}

}  // namespace
