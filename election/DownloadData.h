#pragma once
// The election download file "election.dld" in memory: the header, the layout
// values and every table the central host sends for one vote centre and
// counter batch, read whole and checked. The file is a gzip stream of
// CDownloadArchive primitives; its last item, the report-script object, is
// written to a file of its own on the way.
//
// The voting terminal reads version 3 with 16-bit counts; the check-in station
// reads version 5, whose counts are 32-bit and which carries further layout
// values, colours and entry strings (see GetProgramVariant).

#include <cstdint>
#include <string>
#include <vector>

#include "reporting/stream/DownloadHeader.h"

class CDownloadArchive;

// One text of an item in one language: rich-text bytes and a recorded clip.
struct CDownloadText {
    std::int32_t LanguageID = 0;
    std::vector<std::uint8_t> Text;   // no terminator
    std::vector<std::uint8_t> Audio;  // may be empty
    bool operator==(const CDownloadText&) const = default;
};
using CDownloadTextList = std::vector<CDownloadText>;

// An id, a sequence and a name; entries of the first list carry a further
// string in the check-in station's file.
struct CDownloadEntry {
    std::int32_t ID = 0;
    std::int32_t Sequence = 0;
    std::string Name;
    std::string Extra;
    bool operator==(const CDownloadEntry&) const = default;
};

struct CDownloadLayout {
    std::uint16_t Values[7] = {};
    std::int32_t ScaleFactor = 0x10000;  // 16.16 fixed point
    // Check-in station only.
    std::uint16_t FurtherValues[4] = {};
    std::uint32_t FurtherLongs[4] = {};
    bool operator==(const CDownloadLayout&) const = default;
};

struct CDownloadLanguage {
    std::int32_t LanguageID = 0;
    std::int32_t Unused = 0;
    std::string Description;
    std::int32_t LocaleID = 0;  // 1033 marks the default language
    bool operator==(const CDownloadLanguage&) const = default;
};

struct CDownloadScreenText {
    std::int32_t TextID = 0;
    CDownloadTextList Texts;  // one per language, in the order of the languages
    bool operator==(const CDownloadScreenText&) const = default;
};

struct CDownloadVoterGroup {
    CDownloadEntry Entry;  // GPEntityID, Sequence, Description
    std::string Unused;
    std::uint32_t Color = 0;  // check-in station only
    CDownloadTextList Texts;
    bool operator==(const CDownloadVoterGroup&) const = default;
};

struct CDownloadBoundaryLeaf {
    CDownloadEntry Entry;  // Level1ID, Sequence, Name
    std::vector<std::int32_t> Level2IDs;
    bool operator==(const CDownloadBoundaryLeaf&) const = default;
};

struct CDownloadBoundaryNode {
    CDownloadEntry Entry;  // not used
    std::vector<CDownloadBoundaryLeaf> Leaves;
    bool operator==(const CDownloadBoundaryNode&) const = default;
};

struct CDownloadBallotHeader {
    enum : std::uint16_t { TitleType = 2, FooterType = 3 };  // other types: section headers
    CDownloadEntry Entry;  // HeaderID, Sequence, name (not used)
    std::uint16_t Type = 0;
    std::uint16_t RaceFromSeq = 0;
    std::uint16_t RaceToSeq = 0;
    std::uint32_t BgColor = 0;  // check-in station only
    CDownloadTextList Texts;
    bool operator==(const CDownloadBallotHeader&) const = default;
};

struct CDownloadChoice {
    std::int32_t CandidateId = 0;
    std::int32_t ConsiderationID = 0;
    std::string Name;
    std::uint8_t WriteIn = 0;  // 1: the contest's write-in slot
    std::uint8_t Flags = 0;
    std::int32_t GPEntityID = 0;
    std::int32_t Unused = 0;
    CDownloadTextList Texts;
    bool operator==(const CDownloadChoice&) const = default;
};

struct CDownloadContest {
    std::int32_t IssueID = 0;
    std::int32_t Sequence = 0;
    std::string Description;
    std::uint8_t ContestType = 0;
    std::int32_t GPEntityID = 0;
    std::int32_t LinkedTicket = 0;
    std::int32_t TicketOrMarker = 0;
    std::uint16_t Unused = 0;
    std::uint16_t MaxSelections = 0;
    std::uint32_t RaceBg = 0;  // check-in station only
    std::uint32_t CandBg = 0;  // check-in station only
    CDownloadTextList Texts;
    std::vector<CDownloadChoice> Choices;
    bool operator==(const CDownloadContest&) const = default;
};

struct CDownloadChoiceOrder {
    std::int32_t CandidateId = 0;
    std::uint16_t Unused = 0;
    bool operator==(const CDownloadChoiceOrder&) const = default;
};

struct CDownloadBallotIssue {
    std::int32_t IssueID = 0;
    std::vector<CDownloadChoiceOrder> ChoiceOrder;
    bool operator==(const CDownloadBallotIssue&) const = default;
};

struct CDownloadBallot {
    std::int32_t BallotID = 0;
    std::vector<CDownloadBallotIssue> Issues;  // in ballot order
    bool operator==(const CDownloadBallot&) const = default;
};

struct CDownloadBallotBoundary {
    std::int32_t Unused = 0;
    std::int32_t Level2ID = 0;
    std::int32_t BallotID = 0;
    std::int32_t GPEntityID = 0;  // 0: any party
    bool operator==(const CDownloadBallotBoundary&) const = default;
};

class CDownloadData {
public:
    static constexpr std::uint32_t kMagic = 0x012CC098;
    static constexpr std::uint32_t kTerminalVersion = 3;
    static constexpr std::uint32_t kCheckInVersion = 5;
    // Texts and clips of the check-in station's file must be shorter.
    static constexpr std::size_t kCheckInByteArrayLimit = 1048576;
    // The report-script object is copied in pieces of this size.
    static constexpr std::size_t kCopyPieceSize = 4096;

    explicit CDownloadData(std::string reportScriptPath = {}) : m_reportScriptPath(std::move(reportScriptPath)) {}

    // The version word this program accepts: 3 in the terminal, 5 in the
    // check-in station.
    static std::uint32_t ExpectedVersion();

    // Reads the magic ("Unrecognized DLD") and the version word ("Wrong DLD
    // version") and sets the archive's version to it.
    static void ReadMagicAndVersion(CDownloadArchive& archive);

    // Opens path as a gzip file, checks magic and version, reads the header
    // alone and closes the file (the media checks and the download label).
    // A file that is empty, cut short or damaged is refused with a
    // CAPPException that says so and names the file: "The election download
    // file <path> is empty" ("is cut short", "is damaged").
    static CDownloadHeader ReadHeaderFile(const std::string& path);

    // Items after the magic and the version, in file order, into this model;
    // writes the report-script object to GetReportScriptPath() on the way.
    void Read(CDownloadArchive& archive);

    // Opens path as a gzip file, checks magic and version, Read, closes; a
    // file at fault is refused as by ReadHeaderFile, named shownName where
    // that is given (a received download read back before it takes its name).
    void ReadFile(const std::string& path, const std::string& shownName = {});

    // The report-script object alone: written to a temporary file beside the
    // target and renamed over it only once complete and the stream has ended
    // cleanly, so a cut-off download leaves the previous file as it was.
    void ExtractEmbeddedFile(CDownloadArchive& archive);

    const std::string& GetReportScriptPath() const { return m_reportScriptPath; }
    void SetReportScriptPath(std::string path) { m_reportScriptPath = std::move(path); }

    CDownloadHeader Header;
    CDownloadLayout Layout;
    std::vector<CDownloadLanguage> Languages;
    std::vector<CDownloadScreenText> ScreenTexts;
    std::vector<CDownloadVoterGroup> VoterGroups;
    std::vector<CDownloadEntry> FirstEntries;  // the first entry's id is the upload's download key
    std::vector<CDownloadEntry> Precincts;     // id = Level2ID
    std::vector<CDownloadBoundaryNode> BoundaryTree;
    std::vector<CDownloadBallotHeader> BallotHeaders;
    std::vector<CDownloadContest> Contests;
    std::vector<CDownloadBallot> Ballots;
    std::vector<CDownloadBallotBoundary> BallotBoundaries;

private:
    std::string m_reportScriptPath;
};
