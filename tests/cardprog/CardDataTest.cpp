// The host's card data file: loading the sample fixtures, the errors, and the
// maps and sorted lists the entry dialog reads.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "cardprog/data/CardData.h"
#include "election/util/APPException.h"

namespace {

CCardData LoadText(const std::string& text) {
    CCardData data;
    std::istringstream in(text);
    data.Load(in);
    return data;
}

CCardData LoadFixture(const std::string& name) {
    std::ifstream in(testsupport::SourcePath("tools/carddata/" + name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    CCardData data;
    data.Load(in);
    return data;
}

template <typename Record>
std::vector<std::string> Keys(const std::vector<const Record*>& list) {
    std::vector<std::string> keys;
    for (const Record* record : list)
        keys.push_back(record->m_key);
    return keys;
}

std::string LoadError(const std::function<void()>& load) {
    try {
        load();
    } catch (const CAPPException& e) {
        return e.GetMessage();
    }
    return "(loaded)";
}

}  // namespace

TEST(CardData, SampleLoadsElectionPartiesAndPrecinctsSortedByKeyBytes) {
    const CCardData data = LoadFixture("sample.txt");
    EXPECT_EQ(data.m_electionNumber, 42);
    EXPECT_EQ(data.m_electionTitle, "Marvessa County General Election");
    EXPECT_EQ(data.m_electionDate, "11/03/2026");
    // 10, 9 and 100 sort as text; the precinct without a key is not stored.
    EXPECT_EQ(Keys(data.m_precinctList),
              (std::vector<std::string>{"10", "100", "12", "123", "9"}));
    EXPECT_EQ(data.m_precinctMap.size(), 5u);
    // The party with an empty key is stored under its fourth token.
    EXPECT_EQ(Keys(data.m_partyList), (std::vector<std::string>{"DEM", "GRN", "REP"}));

    const CPrecinctRecord* twelve = data.FindPrecinct("12");
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->m_level1, 1004);
    EXPECT_EQ(twelve->m_auditNumber, 8);
    EXPECT_EQ(twelve->m_auditText3, "South");
    EXPECT_EQ(twelve->m_auditText2, "District 2");
    EXPECT_EQ(twelve->m_level2, 2004);
    EXPECT_EQ(twelve->m_auditNumber7, 34);
    EXPECT_EQ(twelve->m_name, "Precinct Twelve");
    const CPartyRecord* green = data.FindParty("GRN");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->m_id, 3);
    EXPECT_EQ(green->m_auditNumber, 103);
    EXPECT_EQ(green->m_altKey, "GRN");
    EXPECT_EQ(data.FindPrecinct(""), nullptr);
}

TEST(CardData, AcceptedEdgeCases) {
    const CCardData data = LoadFixture("edge-accepted.txt");
    // +5 reads as 5; the quoted "7" and "12" in number positions as numbers.
    const CPrecinctRecord* p1 = data.FindPrecinct("P1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->m_level1, 5);
    EXPECT_EQ(p1->m_auditNumber, 7);
    EXPECT_EQ(p1->m_level2, 12);
    // A duplicate key keeps the later values and is listed twice.
    EXPECT_EQ(Keys(data.m_precinctList), (std::vector<std::string>{"DUP", "DUP", "P1"}));
    EXPECT_EQ(data.m_precinctList[0], data.m_precinctList[1]);
    EXPECT_EQ(data.m_precinctList[0]->m_name, "Second of two");
    EXPECT_EQ(data.m_precinctList[0]->m_level1, 2);
    // Commas separate tokens; tokens past the record's end are ignored.
    ASSERT_NE(data.FindParty("IND"), nullptr);
    EXPECT_EQ(data.FindParty("IND")->m_auditNumber, 104);

    EXPECT_EQ(LoadFixture("no-header.txt").m_electionNumber, 7);
    EXPECT_TRUE(LoadFixture("no-parties.txt").m_partyList.empty());
    EXPECT_EQ(Keys(LoadFixture("crlf.txt").m_precinctList), (std::vector<std::string>{"10"}));
    EXPECT_EQ(LoadFixture("crlf.txt").FindParty("DEM")->m_name, "Democratic");
}

TEST(CardData, RefusedFiles) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"bad-magic.txt", "File does not contain Passlet Information"},
        {"bad-version.txt", "Incorrect version on file"},
        {"unknown-type.txt", "Internal Error"},
        {"missing-token.txt", "Internal Error"},
        {"long-token.txt", "Internal Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError([&] { LoadFixture(c.file); }), c.error) << c.file;
}

TEST(CardData, TokenLengthLimitAndLinesAroundErrors) {
    const std::string name255(255, 'n');
    const CCardData data = LoadText("2 1 1 \"" + name255 + "\" \"\" \"K\"\n");
    EXPECT_EQ(data.FindParty("K")->m_name, name255);

    // What was read before the bad line stays; an empty line is a missing token.
    CCardData partial;
    std::istringstream in("2 1 1 \"Kept\" \"\" \"K\"\n0 \"Other\" 1 1\n");
    EXPECT_EQ(LoadError([&] { partial.Load(in); }), "File does not contain Passlet Information");
    EXPECT_NE(partial.FindParty("K"), nullptr);
    EXPECT_EQ(LoadError([] { LoadText("2 1 1 \"A\" \"\" \"K\"\n\n"); }), "Internal Error");
    // A final line feed makes no empty last line.
    EXPECT_EQ(LoadError([] { LoadText("0 \"OrvelPassletData\" 1 1\n"); }), "(loaded)");
    EXPECT_EQ(LoadError([] { LoadText("0 \"OrvelPassletData\" 1 1"); }), "(loaded)");
}

TEST(CardData, KeysSortByUnsignedBytesAndReloadEmptiesTheMaps) {
    CCardData data = LoadText("3 1 1 \"\" \"\" 1 1 \"e acute\" \"\xE9\"\n"
                              "3 1 1 \"\" \"\" 1 1 \"zed\" \"z\"\n"
                              "3 1 1 \"\" \"\" 1 1 \"upper\" \"Z\"\n");
    EXPECT_EQ(Keys(data.m_precinctList), (std::vector<std::string>{"Z", "z", "\xE9"}));
    std::istringstream second("2 1 1 \"P\" \"\" \"K\"\n");
    data.Load(second);
    EXPECT_TRUE(data.m_precinctList.empty());
    EXPECT_TRUE(data.m_precinctMap.empty());
    EXPECT_EQ(Keys(data.m_partyList), (std::vector<std::string>{"K"}));
}
