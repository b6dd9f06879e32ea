// The host simulator's card data files (electiongen --card-data) load into
// the tool with the election's ids; the files stay in build/artifacts/cardprog.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "cardprog/data/CardData.h"

namespace {

// Each test writes its own files: the tests run side by side, and one must
// never read a file the other is writing.
CCardData Generate(const std::string& election) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string output =
        testsupport::ArtifactPath("cardprog/" + test + "/" + election + "-carddata.txt").string();
    const QString generator = QStringLiteral(MARVESSA_BINARY_DIR "/tools/electiongen/electiongen");
    QProcess process;
    process.start(generator,
                  {QStringLiteral("--card-data"), QString::fromStdString(output),
                   QString::fromStdString(
                       testsupport::SourcePath("tools/elections/" + election + ".json").string())});
    EXPECT_TRUE(process.waitForFinished(60000)) << election;
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    testsupport::SaveFuzzSeed("carddata", election, testsupport::ReadFileBytes(output));
    std::ifstream in(output, std::ios::binary);
    CCardData data;
    data.Load(in);
    return data;
}

}  // namespace

TEST(GeneratedCardData, ElectionsLoadWithTheirIds) {
    const CCardData minimal = Generate("minimal");
    EXPECT_EQ(minimal.m_electionNumber, 20260512);
    EXPECT_EQ(minimal.m_electionTitle, "Village of Cedar Falls Municipal Election");
    ASSERT_EQ(minimal.m_partyList.size(), 1u);
    EXPECT_EQ(minimal.m_partyList[0]->m_id, 0);
    ASSERT_EQ(minimal.m_precinctList.size(), 1u);
    EXPECT_EQ(minimal.m_precinctList[0]->m_key, "101");
    EXPECT_EQ(minimal.m_precinctList[0]->m_level1, 1);
    EXPECT_EQ(minimal.m_precinctList[0]->m_level2, 101);

    const CCardData primary = Generate("open-primary");
    for (const CPrecinctRecord* precinct : primary.m_precinctList)
        EXPECT_EQ(precinct->m_key, std::to_string(precinct->m_level2));

    const CCardData inBallot = Generate("open-primary-inballot");
    EXPECT_EQ(inBallot.m_electionNumber, 20260818);
    EXPECT_EQ(inBallot.m_precinctList.size(), 3u);

    const CCardData general = Generate("general");
    EXPECT_GT(general.m_precinctList.size(), 1u);
}

// A card carries the party its ballot boundary names, so the file lists
// exactly those: a closed primary's parties, and only "no party" where the
// boundaries name none (a general election's straight-party ticket and an
// open primary's party contests are chosen on the ballot, not on the card).
TEST(GeneratedCardData, PartiesAreTheOnesBallotBoundariesName) {
    struct Case {
        const char* election;
        std::vector<std::pair<std::string, std::int32_t>> parties;  // key, id
    };
    const Case cases[] = {
        {"general", {{"NP", 0}}},
        {"open-primary", {{"NP", 0}}},
        {"open-primary-inballot", {{"NP", 0}}},
        {"closed-primary", {{"DEM", 1}, {"GRN", 3}, {"REP", 2}}},
    };
    for (const Case& c : cases) {
        const CCardData data = Generate(c.election);
        std::vector<std::pair<std::string, std::int32_t>> parties;
        for (const CPartyRecord* party : data.m_partyList)
            parties.emplace_back(party->m_key, party->m_id);
        EXPECT_EQ(parties, c.parties) << c.election;
    }
}
