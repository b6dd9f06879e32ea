/*
 * Checks the election generator from its smallest parts up to the finished program. Text and sound
 * encoders are compared with exact bytes, descriptions are turned into elections or refused, and
 * elections are encoded as downloads within the limits of each format version. The description
 * tests start from one small valid JSON document and alter a fresh copy, so each refusal comes
 * from the change just made. The last test runs the built program in a shell and judges it by its
 * exit code and output file.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "Description.h"
#include "DownloadWriter.h"
#include "Encoding.h"
#include "TestSupport.h"

using namespace electiongen;
using testsupport::TempDir;

namespace {

// Reads four bytes as a little-endian number, from the highest byte down: 40 1F 00 00 gives
// 0x1F40, or 8000. The cast to unsigned char keeps bytes above 0x7F from being sign-extended into
// the result. The caller must make sure that four bytes exist at the offset.
std::uint32_t U32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}
std::uint16_t U16At(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// The tests below reach into this by index and id: contest 0 has id 1, and header 0 runs from
// contest 1 to contest 1. Changing those values changes what the tests prove.
nlohmann::json MinimalDescription() {
    return nlohmann::json::parse(R"({
      "election": { "id": 1, "title": "T", "voteCenter": { "key": 1, "id": 1, "label": "L" },
                    "counterBatch": { "key": 1, "id": 1 } },
      "languages": [ { "id": 1, "code": "en", "name": "English", "locale": 1033 } ],
      "parties": [ { "id": 1, "code": "DEM", "name": "Democratic" } ],
      "districts": [ { "id": 1, "name": "D", "precincts": [ { "id": 101, "name": "P" } ] } ],
      "contests": [ { "id": 1, "title": "Mayor", "choices": [ { "name": "A", "party": "DEM" }, { "name": "B" } ] } ],
      "ballots": [ { "id": 1 } ],
      "headers": [ { "id": 1, "type": "section", "from": 1, "to": 1, "text": "Offices" } ]
    })");
}

// Returns the program's exit code, or -1 when it did not end by itself, for instance through a
// signal. The arguments pass through the shell, so callers must quote paths. Both output streams
// are discarded, which leaves the code as the only sign of what went wrong.
int RunGenerator(const std::string& arguments) {
    std::string command = std::string(MARVESSA_BINARY_DIR) + "/tools/electiongen/electiongen " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ElectionGenEncodingTest, TextsBecomeWindows1252) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    // The literal for Français is split after \xE7 because a hex escape takes in every hex digit
    // that follows, and the "a" would be read as one.
    const Case cases[] = {
        {"Español", "Espa\xF1ol"},
        {"Français", "Fran\xE7" "ais"},
        {"€ 24", "\x80 24"},
        {"“Yes”", "\x93Yes\x94"},
        {"O'Brien", "O'Brien"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    // Three different failures: valid UTF-8 with no Windows-1252 form, a two-byte sequence cut
    // after its first byte, and a byte that can't occur in UTF-8.
    EXPECT_THROW(Utf8ToCp1252("中文"), std::invalid_argument);
    EXPECT_THROW(Utf8ToCp1252("\xC3"), std::invalid_argument);
    EXPECT_THROW(Utf8ToCp1252("\xFF"), std::invalid_argument);
}

TEST(ElectionGenEncodingTest, RichTextEscapesWhatRtfReserves) {
    // The input is already Windows-1252, so ñ arrives as the byte F1 and leaves as \'f1. Sizes are
    // in half-points: 28 means 14 point. Bold is switched off again before the paragraph ends, so
    // it does not run into the next line.
    EXPECT_EQ(MakeRtf({{"Prop {A} \\ Se\xF1or", true, true, 28}, {"line", false, false, 24}}),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 "
              "\\pard\\qc\\b\\fs28 Prop \\{A\\} \\\\ Se\\'f1or\\b0\\par\n\\pard\\fs24 line}");
    // A line held to an exact height, and one in the narrow face.
    RtfParagraph exact{"Precinct", false, true, 32};
    // 320 twips are 16 points, the same as the type size of 32 half-points. In RTF a negative \sl
    // value sets an exact height, where a positive one sets a minimum.
    exact.exactLineTwips = 320;
    RtfParagraph narrow{"%s", false, false, 32};
    // One narrow paragraph adds a second font to the table, and then both paragraphs name their
    // face, including the one in plain Arial.
    narrow.narrow = true;
    EXPECT_EQ(MakeRtf({exact, narrow}),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss Arial Narrow;}}\\f0\\fs24 "
              "\\pard\\qc\\sl-320\\slmult0\\f0\\fs32 Precinct\\par\n\\pard\\f1\\fs32 %s}");
}

TEST(ElectionGenEncodingTest, ClipsArePcmWave) {
    for (int bits : {8, 16}) {
        std::string clip = MakeToneClip({8000, bits, 250}, 440.0, 1);
        // 8000 samples a second for 250 ms make 2000 samples: 2000 bytes at 8 bits, 4000 at 16.
        const std::uint32_t dataSize = 2000u * static_cast<std::uint32_t>(bits / 8);
        // Asserted rather than expected, since the fixed offsets read below need the whole 44-byte
        // header to be there.
        ASSERT_EQ(clip.size(), 44u + dataSize);
        EXPECT_EQ(clip.substr(0, 4), "RIFF");
        // The RIFF size leaves out the first 8 bytes, the tag and the size itself: a 16-bit clip
        // of 4044 bytes states 4036.
        EXPECT_EQ(U32At(clip, 4), 36u + dataSize);
        EXPECT_EQ(clip.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32At(clip, 16), 16u);
        EXPECT_EQ(U16At(clip, 20), 1);  // PCM
        EXPECT_EQ(U16At(clip, 22), 1);  // mono
        EXPECT_EQ(U32At(clip, 24), 8000u);
        EXPECT_EQ(U32At(clip, 28), 8000u * static_cast<std::uint32_t>(bits / 8));
        EXPECT_EQ(U16At(clip, 32), bits / 8);
        EXPECT_EQ(U16At(clip, 34), bits);
        EXPECT_EQ(clip.substr(36, 4), "data");
        EXPECT_EQ(U32At(clip, 40), dataSize);
    }
}

TEST(ElectionGenDescriptionTest, MistakesInADescriptionAreNamed) {
    struct Case {
        const char* name;
        const char* pointer;
        nlohmann::json value;
        const char* mentions;
    };
    const Case cases[] = {
        {"unknown party", "/contests/0/choices/0/party", "XYZ", "XYZ"},
        {"unknown contest on a ballot", "/ballots/0/contests", nlohmann::json::array({1, 7}), "contest 7"},
        {"unknown precinct on a ballot", "/ballots/0/precincts", nlohmann::json::array({999}), "precinct 999"},
        {"header range", "/headers/0/to", 5, "5"},
        {"no Windows-1252 form", "/contests/0/title", "市長", "no Windows-1252 form"},
        {"no languages", "/languages", nlohmann::json::array(), "language"},
        {"unknown kind", "/contests/0/kind", "ranked", "ranked"},
        {"a party's text left out in an unknown language", "/parties/0/omitText", nlohmann::json::array({"xx"}), "xx"},
    };
    for (const auto& c : cases) {
        nlohmann::json d = MinimalDescription();
        // Writing through the pointer replaces a value or adds a missing key, as with the
        // contest's kind, which the base document does not have.
        d[nlohmann::json::json_pointer(c.pointer)] = c.value;
        // Caught by hand instead of with EXPECT_THROW, because the message must also name the
        // offending value.
        try {
            ElectionFromJson(d);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // One header serves every ballot: a contest bounding it at two positions
    // cannot be written, nor one that no ballot holds.
    nlohmann::json moved = MinimalDescription();
    moved["contests"].push_back({{"id", 2}, {"title", "Clerk"}, {"choices", {{{"name", "C"}}}}});
    // The header is bounded by contest 1, which stands first on ballot 1 and second on ballot 2,
    // so no single position fits both.
    moved["ballots"] = nlohmann::json::array({{{"id", 1}, {"contests", {1, 2}}}, {{"id", 2}, {"contests", {2, 1}}}});
    nlohmann::json unused = MinimalDescription();
    unused["contests"].push_back({{"id", 2}, {"title", "Clerk"}, {"choices", {{{"name", "C"}}}}});
    unused["ballots"][0]["contests"] = {1};
    // The header now ends at contest 2, but the only ballot lists contest 1 alone.
    unused["headers"][0]["to"] = 2;
    for (const nlohmann::json& d : {moved, unused}) {
        try {
            ElectionFromJson(d);
            ADD_FAILURE() << d["ballots"].dump() << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("contest"), std::string::npos) << e.what();
        }
    }
    // With contest 1 first on both ballots the same header is accepted, though contest 2 is on one
    // ballot only. Positions count from 0.
    nlohmann::json positions = moved;
    positions["ballots"][1]["contests"] = {1};
    const Election e = ElectionFromJson(positions);
    EXPECT_EQ(e.ballotHeaders.at(0).raceFromSeq, 0);
    EXPECT_EQ(e.ballotHeaders.at(0).raceToSeq, 0);

    nlohmann::json twice = MinimalDescription();
    twice["contests"].push_back(twice["contests"][0]);
    EXPECT_THROW(ElectionFromJson(twice), std::invalid_argument);
}

// The title header is also the election's description on every screen
// (Build Election), so only the ballot's footer, whose token the ballot
// replaces, names the precinct; a title or footer of the host's own is kept.
TEST(ElectionGenDescriptionTest, TheFooterNotTheTitleCarriesThePrecinctToken) {
    nlohmann::json d = MinimalDescription();
    d["election"]["date"] = "May 12, 2026";
    // The order matters: the title is read back as header 0 and the footer as header 1. Neither
    // has a text here, so both get generated ones.
    d["headers"] = nlohmann::json::array({{{"id", 1}, {"type", "title"}}, {{"id", 2}, {"type", "footer"}}});
    const Election e = ElectionFromJson(d);
    const std::string title = e.ballotHeaders.at(0).texts.at(0).text;
    const std::string footer = e.ballotHeaders.at(1).texts.at(0).text;
    EXPECT_NE(title.find("T"), std::string::npos);
    EXPECT_EQ(title.find("@precinct"), std::string::npos);
    EXPECT_NE(footer.find("@precinct"), std::string::npos);
    EXPECT_NE(footer.find("May 12, 2026"), std::string::npos);

    d["headers"][0]["text"] = "Our title";
    d["headers"][1]["text"] = "Our footer";
    const Election own = ElectionFromJson(d);
    EXPECT_EQ(own.ballotHeaders.at(1).texts.at(0).text.find("@precinct"), std::string::npos);
    EXPECT_NE(own.ballotHeaders.at(1).texts.at(0).text.find("Our footer"), std::string::npos);
}

TEST(ElectionGenDescriptionTest, BallotsRotateChoicesAndLeaveWriteInsOut) {
    nlohmann::json d = MinimalDescription();
    d["contests"][0]["writeIns"] = true;
    d["contests"][0]["choices"].push_back({{"name", "C"}});
    // The first ballot keeps the order 101, 102, 103. Rotating by 1 moves the first choice to the
    // end, giving 102, 103, 101.
    d["ballots"] = nlohmann::json::array({{{"id", 1}}, {{"id", 2}, {"rotate", 1}}});
    Election e = ElectionFromJson(d);
    const Contest& mayor = e.contests.at(0);
    // Three named choices and one write-in. The write-in is stored last in the contest but is
    // absent from both ballot orders below.
    ASSERT_EQ(mayor.choices.size(), 4u);
    EXPECT_EQ(mayor.choices[3].writeIn, 1);
    EXPECT_EQ(mayor.choices[1].considerationId, 2);
    std::vector<std::int32_t> first, second;
    for (const auto& o : e.ballots.at(0).issues.at(0).order)
        first.push_back(o.candidateId);
    for (const auto& o : e.ballots.at(1).issues.at(0).order)
        second.push_back(o.candidateId);
    EXPECT_EQ(first, (std::vector<std::int32_t>{101, 102, 103}));
    EXPECT_EQ(second, (std::vector<std::int32_t>{102, 103, 101}));
    EXPECT_EQ(e.ballotBoundaries.size(), 2u);
    EXPECT_EQ(e.screenTexts.size(), 34u);
}

TEST(ElectionGenWriterTest, VersionThreeCannotCountBeyond65535) {
    Election e;
    // 65536 is one more than a 16-bit count can hold. Version 3 must refuse it, while version 5
    // takes the same election.
    e.precincts.resize(65536);
    EXPECT_THROW(EncodeDownload(e, 3), std::invalid_argument);
    EXPECT_NO_THROW(EncodeDownload(e, 5));
    EXPECT_THROW(EncodeDownload(Election{}, 4), std::invalid_argument);
    // Back to one precinct, so that the overlong name is the only thing left to refuse, this time
    // in version 5 as well.
    e.precincts.resize(1);
    e.precincts[0].name = std::string(65536, 'x');
    EXPECT_THROW(EncodeDownload(e, 5), std::invalid_argument);
}

TEST(ElectionGenCommandTest, WritesTheFileOrSaysWhyNot) {
    TempDir dir;
    std::string description = (dir / "election.json").string();
    testsupport::WriteFileBytes(description, MinimalDescription().dump());
    std::string output = (dir / "election.dld").string();
    EXPECT_EQ(RunGenerator("--version 5 --output '" + output + "' '" + description + "'"), 0);
    std::string bytes = testsupport::ReadFileBytes(output);
    // 1F 8B are the bytes that open a gzip stream.
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
    // Exit code 2 stands for a wrong command line, here an unsupported version and then no
    // arguments. Code 1 stands for a description that can't be parsed.
    EXPECT_EQ(RunGenerator("--version 4 '" + description + "'"), 2);
    EXPECT_EQ(RunGenerator(""), 2);
    testsupport::WriteFileBytes(description, "{ not json");
    EXPECT_EQ(RunGenerator("--output '" + output + "' '" + description + "'"), 1);
}
