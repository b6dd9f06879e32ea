#pragma once
// The central host's view of one election download, table by table, as the
// generator writes it into "election.dld". Written from the file's layout,
// independently of the product's reader.

#include <cstdint>
#include <string>
#include <vector>

namespace electiongen {

// Byte strings hold Windows-1252 text or raw bytes.
using Bytes = std::string;

struct Text {
    std::int32_t languageId = 0;
    Bytes text;   // rich text or a plain caption, no terminator
    Bytes audio;  // a PCM WAV clip, or empty
};

struct Entry {
    std::int32_t id = 0;
    std::int32_t sequence = 0;
    Bytes name;
    Bytes extra;  // version 5, first entry list only
};

struct Header {
    std::int32_t electionId = 0;
    Bytes description;
    Bytes electionDate;
    std::uint16_t reserved1[4] = {0, 0, 0, 0};
    std::int32_t voteCenterKey = 0;
    std::int32_t voteCenterId = 0;
    Bytes voteCenterLabel;
    std::uint16_t downloadVersion = 0;
    std::uint16_t downloadCopy = 0;
    std::uint16_t reserved2 = 0;
    std::int32_t counterBatchKey = 0;
    std::int32_t counterBatchId = 0;
    Bytes repPhoneNumber;
    Bytes serverIp;
    std::uint16_t pppHint = 0;
    Bytes pppUser;
    Bytes pppPassword;
};

struct Layout {
    // Value 1 is not used; 2-7: header height, footer height, columns,
    // navigation height, navigation position, bar in column.
    std::uint16_t values[7] = {0, 50, 30, 3, 64, 3, 0};
    std::int32_t scaleFactor = 0x10000;
    // Version 5: vote-box size, ballot style value, unused, vote-box flag source.
    std::uint16_t furtherValues[4] = {24, 0, 0, 0};
    std::uint32_t furtherLongs[4] = {0, 0, 0, 0};
};

struct Language {
    std::int32_t id = 0;
    std::int32_t unused = 0;
    Bytes description;
    std::int32_t localeId = 0;
    std::string code;  // the description's key for per-language texts ("en")
};

struct ScreenText {
    std::int32_t textId = 0;
    std::vector<Text> texts;
};

struct VoterGroup {
    Entry entry;  // GPEntityID, Sequence, Description
    Bytes unused;
    std::uint32_t color = 0;  // version 5, a COLORREF (0x00BBGGRR)
    std::vector<Text> texts;
};

struct BoundaryLeaf {
    Entry entry;  // Level1ID, Sequence, Name
    std::vector<std::int32_t> level2Ids;
};

struct BoundaryNode {
    Entry entry;
    std::vector<BoundaryLeaf> leaves;
};

struct BallotHeader {
    Entry entry;
    std::uint16_t type = 1;  // 2 title, 3 footer, others section headers
    std::uint16_t raceFromSeq = 0;
    std::uint16_t raceToSeq = 0;
    std::uint32_t bgColor = 0xFFFFFF;  // version 5
    std::vector<Text> texts;
};

struct Choice {
    std::int32_t candidateId = 0;
    std::int32_t considerationId = 0;
    Bytes name;
    std::uint8_t writeIn = 0;
    std::uint8_t flags = 0;
    std::int32_t party = 0;
    std::int32_t unused = 0;
    std::vector<Text> texts;
};

struct Contest {
    std::int32_t issueId = 0;
    std::int32_t sequence = 0;
    Bytes description;
    std::uint8_t type = 1;
    std::int32_t party = 0;
    std::int32_t linkedTicket = 0;
    std::int32_t ticketOrMarker = 1;
    std::uint16_t unused = 0;
    std::uint16_t maxSelections = 1;
    std::uint32_t raceBg = 0xFFFFFF;  // version 5
    std::uint32_t candBg = 0xFFFFFF;  // version 5
    std::vector<Text> texts;
    std::vector<Choice> choices;
};

struct ChoiceOrder {
    std::int32_t candidateId = 0;
    std::uint16_t unused = 0;
};

struct BallotIssue {
    std::int32_t issueId = 0;
    std::vector<ChoiceOrder> order;
};

struct Ballot {
    std::int32_t ballotId = 0;
    std::vector<BallotIssue> issues;
};

struct BallotBoundary {
    std::int32_t unused = 0;
    std::int32_t level2Id = 0;
    std::int32_t ballotId = 0;
    std::int32_t party = 0;
};

struct Election {
    Header header;
    Layout layout;
    std::vector<Language> languages;
    std::vector<ScreenText> screenTexts;
    std::vector<VoterGroup> voterGroups;
    std::vector<Entry> firstEntries;
    std::vector<Entry> precincts;
    std::vector<BoundaryNode> boundaryTree;
    std::vector<BallotHeader> ballotHeaders;
    std::vector<Contest> contests;
    std::vector<Ballot> ballots;
    std::vector<BallotBoundary> ballotBoundaries;
    Bytes reportScript;
};

}  // namespace electiongen
