/*
 * Checks that CDownloadData reads back what the electiongen generator wrote, and that damaged or
 * foreign downloads end in the expected error text. Tests encode an election in version 3 for the
 * terminal or version 5 for the check-in station, then read it either as a gzip file through
 * ReadFile or as a plain stream through a CDownloadArchive over a MemoryFile. On the second path
 * ReadMagicAndVersion has to run before Read. A ProgramVariantScope puts the matching program
 * variant in force while a test reads. The report script goes to the file named in the
 * constructor, so tests watch that file as well as the model.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "GzipTool.h"
#include "ProgramVariantScope.h"
#include "TestSupport.h"
#include "election/DownloadData.h"
#include "election/GzipFile.h"
#include "election/util/APPException.h"
#include "platform/File.h"
#include "platform/FileException.h"
#include "reporting/stream/DownloadArchive.h"
#include "tests/reporting/stream/MemoryFile.h"

namespace fs = std::filesystem;
using testsupport::ArtifactPath;
using testsupport::ReadFileBytes;
using testsupport::SourcePath;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Pairs a download version with the variant that accepts it: 5 with the check-in station, 3 with
// the terminal. The other pairings end in "Wrong DLD version".
ProgramVariant VariantFor(int version) {
    return version == 5 ? ProgramVariant::CheckIn : ProgramVariant::Terminal;
}

// Copies by length and not up to a terminator, so audio or text containing zero bytes is compared
// in full.
std::string Str(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The text the caller's handler would report, or "no error".
std::string ErrorOf(const std::function<void()>& f) {
    // Only a CException is turned into text. An exception of another kind passes through and fails
    // the calling test, so it cannot be mistaken for an expected error.
    try {
        f();
    } catch (const CException& e) {
        return CaughtErrorText(e);
    }
    return "no error";
}

// A failed ASSERT returns from this helper only, and the caller goes on with its next check. The
// size is asserted first because the loop indexes both lists by the same number.
void ExpectTexts(const CDownloadTextList& read, const std::vector<electiongen::Text>& written, const std::string& where) {
    ASSERT_EQ(read.size(), written.size()) << where;
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].LanguageID, written[i].languageId) << where << " text " << i;
        EXPECT_EQ(Str(read[i].Text), written[i].text) << where << " text " << i;
        EXPECT_EQ(Str(read[i].Audio), written[i].audio) << where << " text " << i;
    }
}

// With withExtra false the Extra read must be empty even if the generator's entry has a value,
// since the field is then not expected from the download.
void ExpectEntry(const CDownloadEntry& read, const electiongen::Entry& written, bool withExtra, const std::string& where) {
    EXPECT_EQ(read.ID, written.id) << where;
    EXPECT_EQ(read.Sequence, written.sequence) << where;
    EXPECT_EQ(read.Name, written.name) << where;
    EXPECT_EQ(read.Extra, withExtra ? written.extra : std::string()) << where;
}

// Field by field: what the product read against what the host wrote.
void ExpectModelMatches(const CDownloadData& d, const electiongen::Election& e, bool v5) {
    // The header has the same fields in both versions, so none of these checks looks at v5.
    // Further down, fields that come only with version 5 are expected to be zero or empty in a
    // version 3 model.
    const auto& h = e.header;
    EXPECT_EQ(d.Header.ElectionID, h.electionId);
    EXPECT_EQ(d.Header.Description, h.description);
    EXPECT_EQ(d.Header.ElectionDate, h.electionDate);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.Header.Reserved1[i], h.reserved1[i]);
    EXPECT_EQ(d.Header.VoteCenterKey, h.voteCenterKey);
    EXPECT_EQ(d.Header.VoteCenterId, h.voteCenterId);
    EXPECT_EQ(d.Header.VoteCenterLabel, h.voteCenterLabel);
    EXPECT_EQ(d.Header.DownloadVersion, h.downloadVersion);
    EXPECT_EQ(d.Header.DownloadCopy, h.downloadCopy);
    EXPECT_EQ(d.Header.Reserved2, h.reserved2);
    EXPECT_EQ(d.Header.CounterBatchKey, h.counterBatchKey);
    EXPECT_EQ(d.Header.CounterBatchId, h.counterBatchId);
    EXPECT_EQ(d.Header.RepPhoneNumber, h.repPhoneNumber);
    EXPECT_EQ(d.Header.ServerIP, h.serverIp);
    EXPECT_EQ(d.Header.PPPHint, h.pppHint);
    EXPECT_EQ(d.Header.PPPUser, h.pppUser);
    EXPECT_EQ(d.Header.PPPPassword, h.pppPassword);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(d.Layout.Values[i], e.layout.values[i]);
    EXPECT_EQ(d.Layout.ScaleFactor, e.layout.scaleFactor);
    // For version 3 the further layout values must read as 0, whatever the generator's tables
    // hold.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.Layout.FurtherValues[i], v5 ? e.layout.furtherValues[i] : 0);
        EXPECT_EQ(d.Layout.FurtherLongs[i], v5 ? e.layout.furtherLongs[i] : 0u);
    }

    // Each table's size is asserted before its rows are compared. A mismatch ends the whole
    // comparison, so the tables after it go unchecked in that run.
    ASSERT_EQ(d.Languages.size(), e.languages.size());
    for (std::size_t i = 0; i < d.Languages.size(); ++i) {
        EXPECT_EQ(d.Languages[i].LanguageID, e.languages[i].id);
        EXPECT_EQ(d.Languages[i].Unused, e.languages[i].unused);
        EXPECT_EQ(d.Languages[i].Description, e.languages[i].description);
        EXPECT_EQ(d.Languages[i].LocaleID, e.languages[i].localeId);
    }
    ASSERT_EQ(d.ScreenTexts.size(), e.screenTexts.size());
    for (std::size_t i = 0; i < d.ScreenTexts.size(); ++i) {
        EXPECT_EQ(d.ScreenTexts[i].TextID, e.screenTexts[i].textId);
        ExpectTexts(d.ScreenTexts[i].Texts, e.screenTexts[i].texts, "screen text " + std::to_string(i));
    }
    ASSERT_EQ(d.VoterGroups.size(), e.voterGroups.size());
    for (std::size_t i = 0; i < d.VoterGroups.size(); ++i) {
        std::string where = "voter group " + std::to_string(i);
        ExpectEntry(d.VoterGroups[i].Entry, e.voterGroups[i].entry, false, where);
        EXPECT_EQ(d.VoterGroups[i].Unused, e.voterGroups[i].unused);
        // The color belongs to version 5, so a version 3 model must show 0 here.
        EXPECT_EQ(d.VoterGroups[i].Color, v5 ? e.voterGroups[i].color : 0u);
        ExpectTexts(d.VoterGroups[i].Texts, e.voterGroups[i].texts, where);
    }
    // The only table whose Extra field is expected to be filled, and that for version 5 alone. The
    // other calls to ExpectEntry pass false.
    ASSERT_EQ(d.FirstEntries.size(), e.firstEntries.size());
    for (std::size_t i = 0; i < d.FirstEntries.size(); ++i)
        ExpectEntry(d.FirstEntries[i], e.firstEntries[i], v5, "first entry");
    ASSERT_EQ(d.Precincts.size(), e.precincts.size());
    for (std::size_t i = 0; i < d.Precincts.size(); ++i)
        ExpectEntry(d.Precincts[i], e.precincts[i], false, "precinct " + std::to_string(i));
    // Nodes contain leaves, and leaves list their Level2IDs. The list is compared as a whole, so
    // its order counts as well as its content.
    ASSERT_EQ(d.BoundaryTree.size(), e.boundaryTree.size());
    for (std::size_t n = 0; n < d.BoundaryTree.size(); ++n) {
        ExpectEntry(d.BoundaryTree[n].Entry, e.boundaryTree[n].entry, false, "boundary node");
        ASSERT_EQ(d.BoundaryTree[n].Leaves.size(), e.boundaryTree[n].leaves.size());
        for (std::size_t l = 0; l < d.BoundaryTree[n].Leaves.size(); ++l) {
            ExpectEntry(d.BoundaryTree[n].Leaves[l].Entry, e.boundaryTree[n].leaves[l].entry, false, "boundary leaf");
            EXPECT_EQ(d.BoundaryTree[n].Leaves[l].Level2IDs, e.boundaryTree[n].leaves[l].level2Ids);
        }
    }
    ASSERT_EQ(d.BallotHeaders.size(), e.ballotHeaders.size());
    for (std::size_t i = 0; i < d.BallotHeaders.size(); ++i) {
        const auto& r = d.BallotHeaders[i];
        const auto& w = e.ballotHeaders[i];
        std::string where = "ballot header " + std::to_string(i);
        ExpectEntry(r.Entry, w.entry, false, where);
        EXPECT_EQ(r.Type, w.type) << where;
        EXPECT_EQ(r.RaceFromSeq, w.raceFromSeq) << where;
        EXPECT_EQ(r.RaceToSeq, w.raceToSeq) << where;
        EXPECT_EQ(r.BgColor, v5 ? w.bgColor : 0u) << where;
        ExpectTexts(r.Texts, w.texts, where);
    }
    ASSERT_EQ(d.Contests.size(), e.contests.size());
    for (std::size_t i = 0; i < d.Contests.size(); ++i) {
        const auto& r = d.Contests[i];
        const auto& w = e.contests[i];
        // Labels failures with the issue number and not the table index, which makes a failing
        // contest easy to find in the election's description.
        std::string where = "contest " + std::to_string(w.issueId);
        EXPECT_EQ(r.IssueID, w.issueId);
        EXPECT_EQ(r.Sequence, w.sequence) << where;
        EXPECT_EQ(r.Description, w.description) << where;
        EXPECT_EQ(r.ContestType, w.type) << where;
        EXPECT_EQ(r.GPEntityID, w.party) << where;
        EXPECT_EQ(r.LinkedTicket, w.linkedTicket) << where;
        EXPECT_EQ(r.TicketOrMarker, w.ticketOrMarker) << where;
        EXPECT_EQ(r.Unused, w.unused) << where;
        EXPECT_EQ(r.MaxSelections, w.maxSelections) << where;
        EXPECT_EQ(r.RaceBg, v5 ? w.raceBg : 0u) << where;
        EXPECT_EQ(r.CandBg, v5 ? w.candBg : 0u) << where;
        ExpectTexts(r.Texts, w.texts, where);
        ASSERT_EQ(r.Choices.size(), w.choices.size()) << where;
        // Choices are compared by position, so the reader must keep them in the order in which the
        // host wrote them.
        for (std::size_t c = 0; c < r.Choices.size(); ++c) {
            const auto& rc = r.Choices[c];
            const auto& wc = w.choices[c];
            std::string at = where + " choice " + std::to_string(c);
            EXPECT_EQ(rc.CandidateId, wc.candidateId) << at;
            EXPECT_EQ(rc.ConsiderationID, wc.considerationId) << at;
            EXPECT_EQ(rc.Name, wc.name) << at;
            EXPECT_EQ(rc.WriteIn, wc.writeIn) << at;
            EXPECT_EQ(rc.Flags, wc.flags) << at;
            EXPECT_EQ(rc.GPEntityID, wc.party) << at;
            EXPECT_EQ(rc.Unused, wc.unused) << at;
            ExpectTexts(rc.Texts, wc.texts, at);
        }
    }
    ASSERT_EQ(d.Ballots.size(), e.ballots.size());
    for (std::size_t b = 0; b < d.Ballots.size(); ++b) {
        EXPECT_EQ(d.Ballots[b].BallotID, e.ballots[b].ballotId);
        ASSERT_EQ(d.Ballots[b].Issues.size(), e.ballots[b].issues.size());
        // An issue on a ballot refers to its contest by number and carries its own order of
        // candidates, which is why the order is compared entry by entry.
        for (std::size_t i = 0; i < d.Ballots[b].Issues.size(); ++i) {
            const auto& r = d.Ballots[b].Issues[i];
            const auto& w = e.ballots[b].issues[i];
            EXPECT_EQ(r.IssueID, w.issueId);
            ASSERT_EQ(r.ChoiceOrder.size(), w.order.size());
            for (std::size_t o = 0; o < r.ChoiceOrder.size(); ++o) {
                EXPECT_EQ(r.ChoiceOrder[o].CandidateId, w.order[o].candidateId);
                EXPECT_EQ(r.ChoiceOrder[o].Unused, w.order[o].unused);
            }
        }
    }
    ASSERT_EQ(d.BallotBoundaries.size(), e.ballotBoundaries.size());
    for (std::size_t i = 0; i < d.BallotBoundaries.size(); ++i) {
        EXPECT_EQ(d.BallotBoundaries[i].Unused, e.ballotBoundaries[i].unused);
        EXPECT_EQ(d.BallotBoundaries[i].Level2ID, e.ballotBoundaries[i].level2Id);
        EXPECT_EQ(d.BallotBoundaries[i].BallotID, e.ballotBoundaries[i].ballotId);
        EXPECT_EQ(d.BallotBoundaries[i].GPEntityID, e.ballotBoundaries[i].party);
    }
}

// If the description is missing, the stream has nothing to parse and the parser throws, so the
// test fails here and not with an empty election.
nlohmann::json Description(const std::string& name) {
    std::ifstream in(SourcePath("tools/elections/" + name + ".json"));
    return nlohmann::json::parse(in);
}

// The names of the files left in a folder.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    // A directory is listed in no particular order, so the names are sorted to allow comparison
    // with a fixed list. Tests use this to show that reading leaves no extra files behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A download built from the generator's tables with a few changes.
std::string GzipOf(const electiongen::Election& e, int version) {
    return electiongen::GzipCompress(electiongen::EncodeDownload(e, version));
}

// A small election with three languages, texts in each of them and one contest with audio. Tests
// copy it and change single fields, so its language order and sizes are part of what they expect.
electiongen::Election SmallElection() {
    electiongen::Election e;
    e.header.electionId = 9;
    e.header.description = "Test";
    // Accented letters are single bytes here, not UTF-8. The literal "Fran\xE7" "ais" is split
    // because a hex escape takes in every hex digit that follows, and the letter a is one.
    e.languages = {{1, 0, "English", 1033, "en"}, {2, 0, "Espa\xF1ol", 3082, "es"}, {3, 0, "Fran\xE7" "ais", 1036, "fr"}};
    e.screenTexts = {{150, {{1, "Page %d of %d", ""}, {2, "P\xE1gina %d de %d", ""}, {3, "Page %d sur %d", ""}}}};
    e.contests.push_back({});
    e.contests[0].issueId = 1;
    e.contests[0].texts = {{1, "{\\rtf1 Mayor}", std::string(100, 'a')}};
    return e;
}

}  // namespace

// The parameters are the name of a sample description and a download version. Each pair becomes a
// test of its own.
class SampleElectionTest : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(SampleElectionTest, ReaderGivesTheModelTheHostWrote) {
    const auto& [name, version] = GetParam();
    // The variant has to be in force before the file is read, because the reader accepts or
    // refuses the version according to it.
    ProgramVariantScope variant(VariantFor(version));
    nlohmann::json description = Description(name);
    electiongen::Election election = electiongen::ElectionFromJson(description);

    fs::path file = ArtifactPath("elections/" + name + "-v" + std::to_string(version) + ".dld");
    electiongen::WriteDownloadFile(file.string(), election, version);
    // A standard tool reads what the host wrote.
    ASSERT_EQ(GunzipWithTool(file.string()), electiongen::EncodeDownload(election, version));

    // A fresh folder for the report script alone, so that listing it afterwards shows everything
    // the reader created.
    TempDir system;
    CDownloadData data((system / "tabscript.tso").string());
    data.ReadFile(file.string());
    ExpectModelMatches(data, election, version == 5);
    // The script is compared as a file because it is copied out while reading and not kept with
    // the tables. The folder listing then shows that no temporary file remains beside it.
    EXPECT_EQ(ReadFileBytes(system / "tabscript.tso"), election.reportScript);
    EXPECT_EQ(FolderEntries(system.path()), std::vector<std::string>{"tabscript.tso"});

    // The header alone, as the media check reads it.
    EXPECT_EQ(CDownloadData::ReadHeaderFile(file.string()), data.Header);

    // A few facts straight from the description, so that the generator's
    // reading of it is checked too.
    std::size_t precincts = 0;
    // A description may list its districts one by one, ask for generated ones, or both, so the two
    // counts are added up.
    if (description.contains("districts")) {
        for (const auto& d : description["districts"])
            precincts += d["precincts"].size();
    }
    // Generated precincts are the product of two numbers: 20 districts with 50 precincts each, for
    // instance, would add 1000.
    if (description.contains("generate"))
        precincts += std::size_t(description["generate"]["districts"]) * std::size_t(description["generate"]["precinctsPerDistrict"]);
    EXPECT_EQ(data.Precincts.size(), precincts);
    EXPECT_EQ(data.Languages.size(), description["languages"].size());
    EXPECT_EQ(data.Header.ElectionID, description["election"]["id"].get<int>());
    EXPECT_EQ(data.Header.VoteCenterLabel, description["election"]["voteCenter"]["label"].get<std::string>());
    for (const auto& screenText : data.ScreenTexts)
        EXPECT_EQ(screenText.Texts.size(), data.Languages.size());

    // Small samples seed the download reader's fuzz target, both as stored
    // and as the plain stream inside.
    if (name != "large" && name != "general") {
        // The version is part of the name so that the two runs of a sample do not overwrite each
        // other's seeds: minimal gives minimal-v3 and minimal-v5, each as .dld and .raw.
        std::string stem = name + "-v" + std::to_string(version);
        testsupport::SaveFuzzSeed("download", stem + ".dld", ReadFileBytes(file));
        testsupport::SaveFuzzSeed("download", stem + ".raw", electiongen::EncodeDownload(election, version));
    }
}

// Five samples times two versions make ten tests.
INSTANTIATE_TEST_SUITE_P(Samples, SampleElectionTest,
                         ::testing::Combine(::testing::Values("minimal", "general", "open-primary",
                                                              "open-primary-inballot", "large"),
                                            ::testing::Values(3, 5)),
                         [](const auto& info) {
                             // Test names may contain only letters, digits and underscores, so
                             // hyphens are replaced: open-primary with version 5 becomes
                             // open_primary_v5.
                             std::string name = std::get<0>(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_v" + std::to_string(std::get<1>(info.param));
                         });

// Looks at the generator's tables only and reads no download. It guards the samples themselves: if
// a description lost its write-in or its ticket, the reader tests would still pass while covering
// less.
TEST(DownloadDataTest, SamplesHaveWhatTheirDescriptionsPromise) {
    electiongen::Election general = electiongen::ElectionFromJson(Description("general"));
    // The facts are gathered over all contests first and asserted afterwards, so it does not
    // matter which contest has which feature.
    std::set<int> types;
    bool writeIn = false, voteForTwo = false, sections = false;
    for (const auto& c : general.contests) {
        types.insert(c.type);
        voteForTwo |= c.maxSelections == 2;
        for (const auto& ch : c.choices)
            writeIn |= ch.writeIn == 1;
    }
    // A header of any type other than 2 or 3 counts as a section here.
    for (const auto& h : general.ballotHeaders)
        sections |= h.type != 2 && h.type != 3;
    EXPECT_TRUE(types.count(3)) << "straight party";
    EXPECT_TRUE(types.count(8) && types.count(9)) << "ticket and its hidden copy";
    EXPECT_TRUE(types.count(2)) << "question";
    EXPECT_TRUE(writeIn && voteForTwo && sections);
    EXPECT_EQ(general.boundaryTree.at(0).leaves.size(), 2u);
    EXPECT_EQ(general.languages.size(), 2u);

    electiongen::Election primary = electiongen::ElectionFromJson(Description("open-primary"));
    std::set<int> contestParties;
    for (const auto& c : primary.contests)
        contestParties.insert(c.party);
    // Comparing the whole set demands contests for parties 1, 2 and 3 as well as for 0, and rules
    // out any other party number.
    EXPECT_EQ(contestParties, (std::set<int>{0, 1, 2, 3}));
    for (const auto& b : primary.ballotBoundaries)
        EXPECT_EQ(b.party, 0) << "an open primary's ballots are for any voter";

    // The party chosen on the ballot: a party selector, every party's contests
    // following it, one ballot per precinct for any voter.
    electiongen::Election inBallot = electiongen::ElectionFromJson(Description("open-primary-inballot"));
    // Only contests of type 1 with marker 10 count as following the selector. Others are left out,
    // so a party whose contests lack the marker would be missing from the set.
    std::set<int> followingParties;
    for (const auto& c : inBallot.contests) {
        if (c.type == 1 && c.ticketOrMarker == 10)
            followingParties.insert(c.party);
    }
    EXPECT_EQ(inBallot.contests.front().type, 3) << "the party selector";
    EXPECT_EQ(followingParties, (std::set<int>{1, 2, 3}));
    std::set<int> precincts;
    for (const auto& b : inBallot.ballotBoundaries) {
        EXPECT_EQ(b.party, 0);
        // The second member of insert's result is false when the precinct is already in the set,
        // so a second ballot for the same precinct fails here. Together with the size check below,
        // the ballots must cover as many precincts as the election has.
        EXPECT_TRUE(precincts.insert(b.level2Id).second) << "one ballot for precinct " << b.level2Id;
    }
    EXPECT_EQ(precincts.size(), inBallot.precincts.size());

    electiongen::Election large = electiongen::ElectionFromJson(Description("large"));
    // These are the sizes that make this sample worth its name. The last check wants audio for the
    // fourth language too, and at() throws if that text does not exist.
    EXPECT_GE(large.precincts.size(), 1000u);
    EXPECT_EQ(large.contests.size(), 200u);
    EXPECT_EQ(large.languages.size(), 4u);
    EXPECT_FALSE(large.contests.at(0).texts.at(3).audio.empty());
}

// Runs ReadMagicAndVersion alone on eight bytes, the magic number and the version, for each
// pairing of variant and version and for two wrong magic numbers.
TEST(DownloadDataTest, MagicAndVersionAreCheckedFirst) {
    struct Case {
        const char* name;
        ProgramVariant variant;
        std::uint32_t magic;
        std::uint32_t version;
        const char* error;
    };
    // Both cases with a wrong magic number carry a version their variant accepts, so the error can
    // only come from the magic. 0x98C02C01 is 0x012CC098 with its four bytes in reverse order.
    const Case cases[] = {
        {"terminal, version 3", ProgramVariant::Terminal, 0x012CC098, 3, "no error"},
        {"terminal, version 5", ProgramVariant::Terminal, 0x012CC098, 5, "Wrong DLD version"},
        {"check-in, version 3", ProgramVariant::CheckIn, 0x012CC098, 3, "Wrong DLD version"},
        {"check-in, version 5", ProgramVariant::CheckIn, 0x012CC098, 5, "no error"},
        {"wrong magic", ProgramVariant::Terminal, 0x012CC099, 3, "Unrecognized DLD"},
        {"magic byte-swapped", ProgramVariant::CheckIn, 0x98C02C01, 5, "Unrecognized DLD"},
    };
    for (const auto& c : cases) {
        ProgramVariantScope variant(c.variant);
        // The fields are written through one archive, then the bytes go into a second MemoryFile,
        // so that reading starts at the beginning of the stream.
        MemoryFile file;
        CDownloadArchive out(file);
        out << c.magic << c.version;
        MemoryFile in(file.bytes());
        CDownloadArchive archive(in);
        EXPECT_EQ(ErrorOf([&] { CDownloadData::ReadMagicAndVersion(archive); }), c.error) << c.name;
        // The version is looked at only after a successful check, when the archive must have taken
        // it over from the stream.
        if (std::string(c.error) == "no error") {
            EXPECT_EQ(archive.GetVersion(), static_cast<std::int32_t>(c.version)) << c.name;
        }
    }
}

// With all tables empty and the script's length 0, reading must still succeed and leave a default
// header.
TEST(DownloadDataTest, AnEmptyDownloadGivesAnEmptyModelAndAnEmptyReportScript) {
    for (int version : {3, 5}) {
        ProgramVariantScope variant(VariantFor(version));
        TempDir dir;
        WriteFileBytes(dir / "election.dld", GzipOf(electiongen::Election{}, version));
        // An older script lies in place before the read. A reader that skipped writing when the
        // new script is empty would leave the old text for the next election.
        WriteFileBytes(dir / "tabscript.tso", "previous election's script");
        CDownloadData data((dir / "tabscript.tso").string());
        data.ReadFile((dir / "election.dld").string());
        EXPECT_EQ(data.Header, CDownloadHeader());
        EXPECT_TRUE(data.Languages.empty() && data.ScreenTexts.empty() && data.VoterGroups.empty() &&
                    data.FirstEntries.empty() && data.Precincts.empty() && data.BoundaryTree.empty() &&
                    data.BallotHeaders.empty() && data.Contests.empty() && data.Ballots.empty() &&
                    data.BallotBoundaries.empty());
        EXPECT_EQ(ReadFileBytes(dir / "tabscript.tso"), "");
    }
}

// Languages 1, 2 and 3 must come back at positions 0, 1 and 2, and bytes above 0x7F must pass
// through without conversion.
TEST(DownloadDataTest, TextsKeepTheOrderOfTheLanguages) {
    ProgramVariantScope variant(ProgramVariant::Terminal);
    TempDir dir;
    WriteFileBytes(dir / "election.dld", GzipOf(SmallElection(), 3));
    CDownloadData data((dir / "tabscript.tso").string());
    data.ReadFile((dir / "election.dld").string());
    ASSERT_EQ(data.ScreenTexts.size(), 1u);
    const auto& texts = data.ScreenTexts[0].Texts;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].LanguageID, 1);
    EXPECT_EQ(Str(texts[1].Text), "P\xE1gina %d de %d");
    EXPECT_EQ(texts[2].LanguageID, 3);
    EXPECT_EQ(Str(data.Contests.at(0).Texts.at(0).Audio), std::string(100, 'a'));
}

// The MemoryFile records the size of each read, which shows how the script is fetched and not only
// what arrives.
TEST(DownloadDataTest, TheReportScriptIsCopiedInPiecesOf4096Bytes) {
    ProgramVariantScope variant(ProgramVariant::Terminal);
    electiongen::Election e;
    // Since 7 is odd, i * 7 runs through all 256 byte values, zero included, before it repeats. A
    // copy that stopped at a zero byte or altered some value would show up.
    e.reportScript = std::string(10000, '\0');
    for (std::size_t i = 0; i < e.reportScript.size(); ++i)
        e.reportScript[i] = static_cast<char>(i * 7);
    MemoryFile file(electiongen::EncodeDownload(e, 3));
    TempDir dir;
    CDownloadArchive archive(file);
    CDownloadData::ReadMagicAndVersion(archive);
    CDownloadData data((dir / "tabscript.tso").string());
    data.Read(archive);

    EXPECT_EQ(ReadFileBytes(dir / "tabscript.tso"), e.reportScript);
    // The length, three pieces, and the look past the end.
    std::vector<std::size_t> tail(file.reads().end() - 5, file.reads().end());
    // The leading 4 is the script's 32-bit length, and 10000 bytes split into 4096 + 4096 + 1808.
    EXPECT_EQ(tail, (std::vector<std::size_t>{4, 4096, 4096, 1808, 1}));
}

// Cuts a complete gzip file at every length from 0 to one byte short of whole. Length 0 has its
// own message, and each other length must be reported as cut short.
TEST(DownloadDataTest, AFileCutAnywhereIsNamedAndLeavesTheReportScriptAlone) {
    for (int version : {3, 5}) {
        ProgramVariantScope variant(VariantFor(version));
        electiongen::Election election = electiongen::ElectionFromJson(Description("minimal"));
        const std::string whole = GzipOf(election, version);
        TempDir dir;
        const std::string path = (dir / "election.dld").string();
        const fs::path script = dir / "tabscript.tso";
        // Stands for the script already in use. It must survive all the failed reads, so the
        // reader may replace it only once the download has proved complete.
        WriteFileBytes(script, "previous election's script");
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            WriteFileBytes(path, whole.substr(0, cut));
            const std::string expected = "The election download file " + path + (cut == 0 ? " is empty" : " is cut short");
            // A new object for each cut, so that nothing read before one failure can affect the
            // next.
            CDownloadData data(script.string());
            ASSERT_EQ(ErrorOf([&] { data.ReadFile(path); }), expected)
                << "version " << version << ", cut at " << cut << " of " << whole.size();
            // The header alone, from the same small file: zlib reads it ahead whole.
            if (cut % 16 == 0 || cut + 8 >= whole.size()) {
                // The condition takes every sixteenth cut and the last eight. Those eight fall in
                // the gzip trailer, which holds the checksum and the length: all the compressed
                // data is there, yet the file must still be refused.
                ASSERT_EQ(ErrorOf([&] { CDownloadData::ReadHeaderFile(path); }), expected) << "header, cut at " << cut;
            }
        }
        EXPECT_EQ(ReadFileBytes(script), "previous election's script");
        // Just the two original files may remain, so a failed read has to remove any temporary
        // file it made.
        EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"election.dld", "tabscript.tso"}));
    }
}

// A bit flipped anywhere in the gzip file: the download is damaged (or, where
// the flip makes the gzip header claim more than the file holds, cut short),
// or no longer a gzip file at all ("Unrecognized DLD"), or read unharmed where
// the flip changes nothing that the data depends on (the gzip tool agrees).
TEST(DownloadDataTest, ABitFlippedAnywhereIsNamedOrHarmless) {
    for (int version : {3, 5}) {
        ProgramVariantScope variant(VariantFor(version));
        const std::string whole = GzipOf(electiongen::ElectionFromJson(Description("minimal")), version);
        TempDir dir;
        const std::string path = (dir / "election.dld").string();
        const std::string damaged = "The election download file " + path + " is damaged";
        const std::string cutShort = "The election download file " + path + " is cut short";
        WriteFileBytes(dir / "whole.dld", whole);
        std::map<std::string, int> seen;
        // Every byte of the gzip header and trailer, every seventh in between.
        for (std::size_t at = 0; at < whole.size(); at += (at < 16 || at + 16 >= whole.size()) ? 1 : 7) {
            // The loop moves by 7 in the middle. The last such step starts at size - 17 at the
            // latest and lands no further than size - 10, so each of the eight trailer bytes is
            // still tried.
            std::string bytes = whole;
            // The bit changes with the position: at 10 it is bit 2, at 23 bit 7. Different bits
            // get their turn without trying all eight at each byte.
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (at % 8)));
            WriteFileBytes(path, bytes);
            CDownloadData data((dir / "tabscript.tso").string());
            const std::string error = ErrorOf([&] { data.ReadFile(path); });
            // Counts the outcomes by their text for the check after the loop.
            ++seen[error];
            // The first two bytes are the gzip signature, so a flip there means the file is no
            // longer recognised as gzip.
            if (at < 2) {
                EXPECT_EQ(error, "Unrecognized DLD") << "flip at " << at;
            } else if (error == "no error") {
                // Some gzip header bytes, such as the time stamp, do not affect the data. An
                // accepted file must therefore unpack to exactly what the untouched one gives.
                EXPECT_EQ(GunzipWithTool(path), GunzipWithTool((dir / "whole.dld").string())) << "flip at " << at;
            } else {
                EXPECT_TRUE(error == damaged || error == cutShort) << error << ", flip at " << at;
            }
        }
        // About a seventh of the bytes are tried, so a fourteenth of the size is roughly half of
        // the attempts. This keeps the test from passing when most flips go unnoticed. A text that
        // did not occur counts as 0.
        EXPECT_GT(seen[damaged], static_cast<int>(whole.size()) / 14) << "version " << version;
    }
}

// Tries both sides of the limit: 1048575 bytes are read, 1048576 are refused by the check-in
// station, and the terminal takes the same length.
TEST(DownloadDataTest, TheCheckInStationRefusesTextsOfOneMebibyte) {
    ProgramVariantScope variant(ProgramVariant::CheckIn);
    electiongen::Election e = SmallElection();
    // 1048575 is 0xFFFFF, stored in little-endian order as FF FF 0F 00. That pattern followed by
    // the first audio bytes is what the search below looks for.
    e.contests[0].texts[0].audio = std::string(1048575, 'x');
    std::string raw = electiongen::EncodeDownload(e, 5);
    TempDir dir;
    {
        MemoryFile file(raw);
        CDownloadArchive archive(file);
        CDownloadData::ReadMagicAndVersion(archive);
        CDownloadData data((dir / "tabscript.tso").string());
        EXPECT_EQ(ErrorOf([&] { data.Read(archive); }), "no error");
    }
    // One byte more: the length field says 1048576 and the byte is there.
    std::size_t at = raw.find(std::string("\xFF\xFF\x0F\x00", 4) + "xxxx");
    ASSERT_NE(at, std::string::npos);
    // 1048576 is 0x100000, stored as 00 00 10 00. The explicit length 4 is needed because a string
    // built from the bare literal would end at its first zero byte.
    raw.replace(at, 4, std::string("\x00\x00\x10\x00", 4));
    // The extra byte goes right behind the length field. Without it the enlarged length would
    // swallow the first byte of the next field, and the test would no longer be about the limit
    // alone.
    raw.insert(at + 4, "x");
    MemoryFile file(raw);
    CDownloadArchive archive(file);
    CDownloadData::ReadMagicAndVersion(archive);
    CDownloadData data((dir / "tabscript.tso").string());
    EXPECT_EQ(ErrorOf([&] { data.Read(archive); }), "Internal Error");
    // The terminal has no such limit.
    ProgramVariantScope terminal(ProgramVariant::Terminal);
    // The terminal reads version 3 only, so the election is encoded again and given the same two
    // edits. The second search looks for the length already changed, and + 4 steps over it to the
    // audio.
    raw = electiongen::EncodeDownload(e, 3);
    raw.replace(raw.find(std::string("\xFF\xFF\x0F\x00", 4) + "xxxx"), 4, std::string("\x00\x00\x10\x00", 4));
    raw.insert(raw.find(std::string("\x00\x00\x10\x00", 4) + "xxxx") + 4, "x");
    MemoryFile terminalFile(raw);
    CDownloadArchive terminalArchive(terminalFile);
    CDownloadData::ReadMagicAndVersion(terminalArchive);
    EXPECT_EQ(ErrorOf([&] { data.Read(terminalArchive); }), "no error");
}

TEST(DownloadDataTest, HostileCountsAndLengthsEndInTheInternalError) {
    // An empty version-5 download, and the same with one field replaced.
    const std::string empty = electiongen::EncodeDownload(electiongen::Election{}, 5);
    // Offsets in the stream: magic and version 8 bytes, the empty header 50,
    // the version-5 layout block 42; then ten 32-bit table counts and the
    // report script's length.
    const std::size_t languages = 8 + 50 + 42;
    // 100 bytes before the tables, 40 for ten counts and 4 for the script's length make 144. If
    // the format changes, this stops the test before it overwrites the wrong field.
    ASSERT_EQ(empty.size(), languages + 10 * 4 + 4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Replaces the count of the first table, so the stream promises 4294967295 languages while
    // only 40 bytes follow the count.
    std::string hugeCount = empty;
    hugeCount.replace(languages, 4, "\xFF\xFF\xFF\xFF");
    // Reduced to one language and one voter group, which leaves "abc" as the text to find. Its
    // length field, 3, directly before the letters marks the place to edit.
    electiongen::Election oneText = SmallElection();
    oneText.languages.resize(1);
    oneText.screenTexts.clear();
    oneText.contests.clear();
    oneText.voterGroups.push_back({{5, 1, "Party", ""}, "", 0, {{1, "abc", ""}}});
    std::string withText = electiongen::EncodeDownload(oneText, 5);
    std::size_t textLength = withText.find(std::string("\x03\x00\x00\x00", 4) + "abc");
    ASSERT_NE(textLength, std::string::npos);
    std::string negative = withText;
    // The bytes 00 00 00 80 are 0x80000000, which as a signed 32-bit number is -2147483648.
    negative.replace(textLength, 4, std::string("\x00\x00\x00\x80", 4));
    std::string beyond = withText;
    // FF FF FF 7F is 2147483647, the largest positive signed length and far more than the stream
    // holds. A check for negative values alone would let it through.
    beyond.replace(textLength, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    const Case cases[] = {{"count 4294967295", hugeCount}, {"negative text length", negative}, {"text length 2^31-1", beyond}};

    ProgramVariantScope variant(ProgramVariant::CheckIn);
    TempDir dir;
    for (const auto& c : cases) {
        MemoryFile file(c.bytes);
        CDownloadArchive archive(file);
        CDownloadData::ReadMagicAndVersion(archive);
        CDownloadData data((dir / "tabscript.tso").string());
        EXPECT_EQ(ErrorOf([&] { data.Read(archive); }), "Internal Error") << c.name;
    }
    // None of the three streams gets as far as its script, so no script file may appear, not even
    // an empty one.
    EXPECT_FALSE(fs::exists(dir / "tabscript.tso"));
}

TEST(DownloadDataTest, AReportScriptThatCannotBeCreatedIsAFileException) {
    ProgramVariantScope variant(ProgramVariant::Terminal);
    TempDir dir;
    WriteFileBytes(dir / "election.dld", GzipOf(SmallElection(), 3));
    // The parent folder does not exist, so the download itself is intact and only creating the
    // script can fail.
    CDownloadData data((dir / "missing-folder" / "tabscript.tso").string());
    // Caught by hand and not through ErrorOf, because the cause and the file name are checked as
    // well as the type. The name must be that of the script, not that of the download being read.
    try {
        data.ReadFile((dir / "election.dld").string());
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, (dir / "missing-folder" / "tabscript.tso").string());
    }
}
